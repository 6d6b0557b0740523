#pragma once

#include <QString>

#include <utility>

// The outcome of one write to the settings file. The "INI Write Fail" boxes
// show errorLine() as their second line.
//
// Error numbers: 1 to 14 are the file layer's own (QFileDevice::FileError:
// 1 read, 2 write, 4 resource, 5 open, 10 rename, ...); the settings layer adds
// the numbers of IniResult::Code. 0 means success and carries no text.
class [[nodiscard]] IniResult
{
public:
    enum Code : int
    {
        BadName = 101,    // a section or key name that a settings line cannot hold
        BadValue = 102,   // a value with a line break in it
        TooLarge = 103,   // the settings file is larger than the program will rewrite
        KeyFile = 104,    // the password key file cannot be made or read
        Protection = 105, // the password could not be put in its protected form
        Link = 106        // the settings file is a symbolic link, which is never written through
    };

    IniResult() = default;
    static IniResult success() { return {}; }
    // A number of 0 is turned into 8 (QFileDevice::UnspecifiedError), so a
    // failure never looks like a success.
    static IniResult failure(int number, QString text)
    {
        return IniResult(number == 0 ? 8 : number, std::move(text));
    }

    bool ok() const { return m_number == 0; }
    explicit operator bool() const { return ok(); }
    int errorNumber() const { return m_number; }
    const QString& errorText() const { return m_text; }
    // "Error code " + number + " Descr: " + text ("Error code 0 Descr: " on success).
    QString errorLine() const
    {
        return QStringLiteral("Error code ") + QString::number(m_number) +
               QStringLiteral(" Descr: ") + m_text;
    }

private:
    IniResult(int number, QString text) : m_number(number), m_text(std::move(text)) {}

    int m_number = 0;
    QString m_text;
};
