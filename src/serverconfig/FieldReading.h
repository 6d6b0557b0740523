#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

// Reading the values of a settings tab's fields out of a "dvarlist" answer,
// without the fields themselves: what each would take, in order, so that a
// populate knows where it stops before it asks the next question.
namespace FieldReading {

// What a check box does with a dvar whose value the answer lists empty; with
// Fail also with one the answer does not list. Text fields take an empty value.
enum class EmptyValue
{
    Keep, // the field and its flag stay as they were
    Fail, // the populate ends there
    Zero  // counts as "0"
};

struct Wanted
{
    QString dvar;
    bool checkBox = false;
};

struct Read
{
    // The index into the wanted list and the value it takes (a check box's
    // digit as text), in order; fields that keep what they show are absent.
    QList<std::pair<int, QString>> values;
    // The dvars no line of the answer lists, in order.
    QStringList notSent;
    // The reading went through every field; false when it stopped at one whose
    // value cannot be taken (the closing quote missing, a value a check box
    // cannot hold, an empty or absent value with EmptyValue::Fail). The values
    // before it still count.
    bool complete = false;
};

Read read(const QList<Wanted>& wanted, QStringView reply, EmptyValue empty);

// The one message-log line of a Populate whose answers did not list some of
// its dvars; empty when they listed all.
QString notSentLine(const QString& populate, const QStringList& dvars);

} // namespace FieldReading
