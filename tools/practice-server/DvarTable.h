#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>

#include <optional>

// The server variables of the practice server. Names compare without case, as the game
// does. The game lists its dvars newest first; the table lists them by name in lower case
// (so "sv_maprotation" comes before "sv_maprotationcurrent"), except those given a listing
// key of their own, which keep the game's order where one name begins another.
class DvarTable
{
public:
    enum Flag : quint8
    {
        ServerInfo = 0x01, // S: shown in serverinfo and getstatus
        UserInfo = 0x02,   // U
        ReadOnly = 0x04,   // R: no one may set it
        Init = 0x08,       // I: only the command line may set it
        Archive = 0x10,    // A: written to the config file
        Latched = 0x20,    // L: a new value waits for the next map load
        Cheat = 0x40,      // C: only with sv_cheats
    };

    struct Dvar
    {
        QByteArray name;
        QByteArray value;
        QByteArray defaultValue;
        std::optional<QByteArray> latchedValue;
        quint8 flags = 0;
        // Where it stands in a listing; empty: by its name.
        QByteArray listingKey;
    };

    enum class SetResult
    {
        Changed,
        Latched,
        ReadOnly,
        WriteProtected,
        CheatProtected,
        Full
    };

    // Creation with more than this many dvars fails, however many "set" commands arrive.
    static constexpr int MaxDvars = 8192;
    static constexpr int MaxNameBytes = 64;
    static constexpr int MaxValueBytes = 1023;

    // Adds a stock dvar (or replaces its definition).
    void define(QByteArrayView name, QByteArrayView value, quint8 flags = 0);

    const Dvar* find(QByteArrayView name) const;
    // Empty when the dvar does not exist.
    QByteArray value(QByteArrayView name) const;
    bool contains(QByteArrayView name) const { return find(name) != nullptr; }

    // A set as a client asks for it: the protections and latches apply. A missing dvar is
    // created with `addFlags` (the "set" command; the bare "name value" form only reaches
    // here for dvars that exist).
    SetResult set(QByteArrayView name, QByteArrayView value, quint8 addFlags = 0);
    // A set by the server itself (mapname on a map load): no protection, no latch.
    void force(QByteArrayView name, QByteArrayView value);
    // Latched values take effect, as on a map load. Returns the names that changed.
    QList<QByteArray> applyLatched();

    // Lists the dvar as if its name were `key` (in lower case); empty: by its own name.
    void setListingKey(QByteArrayView name, QByteArrayView key);

    // All dvars in listing order.
    QList<const Dvar*> all() const;
    int count() const { return static_cast<int>(m_dvars.size()); }

    // "\key\value" pairs of the server-info dvars, in listing order.
    QByteArray infoString() const;

    // Seven flag columns as the game prints them: S U R I A L C, a letter or a blank.
    static QByteArray flagColumns(quint8 flags);

private:
    QMap<QByteArray, Dvar> m_dvars; // key: name in lower case
    bool m_keyedListing = false;    // some dvar has a listing key of its own
    bool cheatsAllowed() const;
};
