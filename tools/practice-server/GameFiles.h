#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The files the practice server pretends to hold: a few loose config files in the root of
// the game folder, config files inside the game's archives, and the map files.
class GameFiles
{
public:
    struct File
    {
        QByteArray path; // relative to the game folder, '/' separated
        bool loose = false;
        QByteArray content;
    };

    GameFiles();

    // What "fdir <filter>" prints between its dashes: sorted without case, loose files with
    // a leading '/', archive files without.
    QList<QByteArray> fdir(QByteArrayView filter) const;
    // What "dir <path> <extension>" prints: file names inside `path`, in search order.
    QList<QByteArray> dir(QByteArrayView path, QByteArrayView extension) const;
    // A file by its path, without case.
    const File* find(QByteArrayView path) const;
    // The spelling of the map when maps/mp/<name>.d3dbsp exists.
    std::optional<QByteArray> mapName(QByteArrayView name) const;

private:
    QList<File> m_files;
};
