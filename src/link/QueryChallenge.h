#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The word a "getstatus" query carries: the engine echoes it in its answer as
// \challenge\<word>, which no one who did not see the query can know, so an
// answer that echoes another word (an older query's, a forged one) is not the
// answer to this query.
namespace QueryChallenge {

// A fresh word: 16 hexadecimal digits from the system's random source.
QByteArray fresh();

// The query carrying `word`: four 0xFF bytes, "getstatus", a blank, the word.
QByteArray query(QByteArrayView word);

// The word an answer echoes, if any: the value of the info string's
// "challenge" key (the engine puts it first; the key is found anywhere in the
// info line, the second line of the answer).
std::optional<QByteArray> echoed(QByteArrayView datagram);

} // namespace QueryChallenge
