#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// A control's free text tag is the Qt property "Tag", so property("Tag") reads it
// and Designer files can set it.
inline QString tagOf(const QObject* control)
{
    return control->property("Tag").toString();
}

inline void setTag(QObject* control, const QString& tag)
{
    control->setProperty("Tag", tag);
}
