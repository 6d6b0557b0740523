#pragma once

#include <QDir>
#include <QTemporaryDir>

// Makes a fresh temporary folder the working directory for as long as it lives,
// so that the settings file, the logs and the player list of a test land there.
class TempWorkingDir
{
public:
    TempWorkingDir() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~TempWorkingDir() { QDir::setCurrent(m_previous); }
    TempWorkingDir(const TempWorkingDir&) = delete;
    TempWorkingDir& operator=(const TempWorkingDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
