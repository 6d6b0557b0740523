/*
 * Builds the status query around a random word and finds the word an answer carries, leaving the
 * comparison to the caller.
 */
#include "link/QueryChallenge.h"

#include <QList>
#include <QRandomGenerator>

namespace QueryChallenge {

QByteArray fresh()
{
    // Left padding keeps 16 digits for small numbers: 0xab becomes fourteen zeros and "ab".
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

QByteArray query(QByteArrayView word)
{
    return QByteArrayLiteral("\xff\xff\xff\xffgetstatus ") + word.toByteArray();
}

std::optional<QByteArray> echoed(QByteArrayView datagram)
{
    const qsizetype start = datagram.indexOf('\n');
    if (start < 0) {
        return std::nullopt;
    }
    // Without a second line break the info line runs to the datagram's end.
    qsizetype end = datagram.indexOf('\n', start + 1);
    if (end < 0) {
        end = datagram.size();
    }
    const QList<QByteArray> parts =
        datagram.sliced(start + 1, end - start - 1).toByteArray().split('\\');
    // "\key\value\key\value": an empty piece before the first key.
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
        if (parts.at(i) == "challenge") {
            return parts.at(i + 1);
        }
    }
    return std::nullopt;
}

} // namespace QueryChallenge
