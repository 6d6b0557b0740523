/*
 * Keeps the server variables in a map keyed by lower-case name and decides which writes get
 * through. Client writes go through set, which checks the protection flags and may park a value as
 * latched; applyLatched later moves the parked values in, while define and force bypass the
 * checks. Listings read the same map, in key order until some dvar is given a listing key. Values
 * are clipped to the size limit on every way in.
 */
#include "practice-server/DvarTable.h"

#include <algorithm>

namespace {

QByteArray keyOf(QByteArrayView name)
{
    return name.toByteArray().toLower();
}

QByteArray clipped(QByteArrayView text, qsizetype max)
{
    return text.first(qMin(text.size(), max)).toByteArray();
}

} // namespace

// Starts from a fresh entry, so redefining a dvar also drops its pending value and its listing
// key. The MaxDvars limit is not applied here.
void DvarTable::define(QByteArrayView name, QByteArrayView value, quint8 flags)
{
    Dvar dvar;
    dvar.name = clipped(name, MaxNameBytes);
    dvar.value = clipped(value, MaxValueBytes);
    dvar.defaultValue = dvar.value;
    dvar.flags = flags;
    // The key comes from the clipped name, so key and stored name always agree.
    m_dvars.insert(keyOf(dvar.name), dvar);
}

// The pointer leads to the entry inside the map, so later writes to that dvar show through it.
const DvarTable::Dvar* DvarTable::find(QByteArrayView name) const
{
    const auto it = m_dvars.constFind(keyOf(name));
    return it == m_dvars.cend() ? nullptr : &it.value();
}

QByteArray DvarTable::value(QByteArrayView name) const
{
    const Dvar* dvar = find(name);
    return dvar ? dvar->value : QByteArray();
}

bool DvarTable::cheatsAllowed() const
{
    // Only the exact text "1" counts; a missing sv_cheats reads as empty and means no.
    return value("sv_cheats") == "1";
}

DvarTable::SetResult DvarTable::set(QByteArrayView name, QByteArrayView value, quint8 addFlags)
{
    const QByteArray key = keyOf(name);
    auto it = m_dvars.find(key);
    if (it == m_dvars.end()) {
        // An overlong name is refused here, whereas define clips it. An empty name gets the same
        // Full result.
        if (m_dvars.size() >= MaxDvars || name.isEmpty() || name.size() > MaxNameBytes)
            return SetResult::Full;
        Dvar dvar;
        dvar.name = name.toByteArray();
        dvar.value = clipped(value, MaxValueBytes);
        // The first value becomes the default, and it applies at once even when `addFlags` holds
        // Latched.
        dvar.defaultValue = dvar.value;
        dvar.flags = addFlags;
        m_dvars.insert(key, dvar);
        return SetResult::Changed;
    }
    Dvar& dvar = it.value();
    // The order decides the answer when several protections are set: read-only is reported before
    // init, and init before cheat.
    if (dvar.flags & ReadOnly)
        return SetResult::ReadOnly;
    if (dvar.flags & Init)
        return SetResult::WriteProtected;
    if ((dvar.flags & Cheat) && !cheatsAllowed())
        return SetResult::CheatProtected;
    // Added only after the protections have passed, so a refused set leaves the flags alone. It
    // comes before the latch test, so a Latched flag added now already holds back this value.
    dvar.flags |= addFlags;
    const QByteArray newValue = clipped(value, MaxValueBytes);
    if (dvar.flags & Latched) {
        // Setting the current value again cancels a pending one. With "tdm" in force, "sd" is
        // parked as latched; a following "tdm" drops it and nothing changes at the next map load.
        if (newValue == dvar.value) {
            dvar.latchedValue.reset();
            return SetResult::Changed;
        }
        dvar.latchedValue = newValue;
        return SetResult::Latched;
    }
    dvar.value = newValue;
    return SetResult::Changed;
}

void DvarTable::force(QByteArrayView name, QByteArrayView value)
{
    const QByteArray key = keyOf(name);
    auto it = m_dvars.find(key);
    if (it == m_dvars.end()) {
        define(name, value);
        return;
    }
    it->value = clipped(value, MaxValueBytes);
    // Otherwise an older pending value would overwrite the forced one at the next applyLatched.
    // Flags and default stay as they were.
    it->latchedValue.reset();
}

QList<QByteArray> DvarTable::applyLatched()
{
    QList<QByteArray> changed;
    // Each pending value differs from the current one, as set drops an equal one and force clears
    // it, so every name returned has really changed. Names come in map order, whatever the listing
    // keys.
    for (Dvar& dvar : m_dvars) {
        if (!dvar.latchedValue)
            continue;
        dvar.value = *dvar.latchedValue;
        dvar.latchedValue.reset();
        changed.append(dvar.name);
    }
    return changed;
}

void DvarTable::setListingKey(QByteArrayView name, QByteArrayView key)
{
    const auto it = m_dvars.find(keyOf(name));
    if (it == m_dvars.end())
        return;
    it->listingKey = keyOf(key);
    // Never goes back to false. Once all keys are emptied again, the sorted path in all() still
    // gives plain name order.
    m_keyedListing = m_keyedListing || !key.isEmpty();
}

QList<const DvarTable::Dvar*> DvarTable::all() const
{
    QList<const Dvar*> list;
    list.reserve(m_dvars.size());
    if (!m_keyedListing) {
        for (const Dvar& dvar : m_dvars)
            list.append(&dvar);
        return list;
    }
    // Dvars without a key sort by their map key. With a, b and c where a has the listing key "bb",
    // the order is b, a, c.
    QList<std::pair<QByteArray, const Dvar*>> placed;
    placed.reserve(m_dvars.size());
    for (auto it = m_dvars.cbegin(); it != m_dvars.cend(); ++it)
        placed.append({it->listingKey.isEmpty() ? it.key() : it->listingKey, &it.value()});
    // The map holds them by name already; a stable sort keeps that among equal keys.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : placed)
        list.append(entry.second);
    return list;
}

QByteArray DvarTable::infoString() const
{
    QByteArray info;
    for (const Dvar* dvar : all()) {
        if (!(dvar->flags & ServerInfo))
            continue;
        // Each pair brings its own leading backslash, so sv_maxclients at 20 adds
        // \sv_maxclients\20 and the string starts with one.
        info += '\\' + dvar->name + '\\' + dvar->value;
    }
    return info;
}

QByteArray DvarTable::flagColumns(quint8 flags)
{
    static constexpr struct
    {
        quint8 flag;
        char letter;
    } columns[] = {{ServerInfo, 'S'}, {UserInfo, 'U'}, {ReadOnly, 'R'}, {Init, 'I'},
                   {Archive, 'A'},    {Latched, 'L'},  {Cheat, 'C'}};
    QByteArray text;
    // The table order is the column order, and a clear flag still takes a blank, so the width is
    // fixed. ServerInfo with Latched gives S, four blanks, L and one blank.
    for (const auto& column : columns)
        text += (flags & column.flag) ? column.letter : ' ';
    return text;
}
