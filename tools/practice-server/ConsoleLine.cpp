/*
 * Cuts, matches and measures console text as raw bytes. A config text first goes through
 * splitCommands, which yields whole commands, and tokenize then cuts one such line into words with
 * their offsets. The two treat quotes separately: the splitter keeps them in the command, the
 * tokenizer strips them. Nothing here keeps state between calls, and case folding covers ASCII
 * letters alone.
 */
#include "practice-server/ConsoleLine.h"

namespace ConsoleLine {

namespace {

constexpr int MaxTokens = 1024;

bool isBlank(char c)
{
    // The cast matters where char is signed: a Windows-1252 letter such as 0xE9 would otherwise be
    // negative and count as a blank. A zero byte is a blank too.
    return static_cast<unsigned char>(c) <= ' ';
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where `needle` first occurs in `hay` at or after `from`, without case; -1 if nowhere.
qsizetype findNoCase(QByteArrayView hay, qsizetype from, QByteArrayView needle)
{
    // A needle longer than what is left of `hay` never enters the loop and gives -1.
    for (qsizetype i = from; i + needle.size() <= hay.size(); ++i) {
        qsizetype j = 0;
        while (j < needle.size() && upper(hay[i + j]) == upper(needle[j]))
            ++j;
        if (j == needle.size())
            return i;
    }
    return -1;
}

} // namespace

QList<Token> tokenize(QByteArrayView line)
{
    QList<Token> tokens;
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Reads past the end give a zero byte, so the two-byte comment checks need no bounds test of
    // their own.
    auto at = [&](qsizetype k) { return k < n ? line[k] : '\0'; };
    while (tokens.size() < MaxTokens) {
        // Repeats because blanks and block comments may alternate before the next token; it leaves
        // with `i` on a token's first byte.
        for (;;) {
            while (i < n && isBlank(line[i]))
                ++i;
            if (i >= n)
                return tokens;
            if (at(i) == '/' && at(i + 1) == '/')
                return tokens;
            if (at(i) == '/' && at(i + 1) == '*') {
                i += 2;
                while (i < n && !(at(i) == '*' && at(i + 1) == '/'))
                    ++i;
                // A block comment that is never closed swallows the rest of the line.
                if (i >= n)
                    return tokens;
                i += 2;
                continue;
            }
            break;
        }
        Token token;
        token.start = i;
        // Comment marks inside quotes are plain text, and "" gives a token with empty text. For
        // name"value" the word ends at 4, then this branch gives value with start 4 and end 11.
        if (line[i] == '"') {
            ++i;
            const qsizetype start = i;
            while (i < n && line[i] != '"')
                ++i;
            token.text = line.sliced(start, i - start).toByteArray();
            // Without a closing quote the token runs to the end of the line and `end` stays there.
            if (i < n)
                ++i;
            token.end = i;
            tokens.append(token);
            continue;
        }
        const qsizetype start = i;
        // The first byte is neither a blank, a quote nor a comment start, so each word takes at
        // least one byte and the outer loop moves on. A lone slash stays in the word, as in
        // maps/mp.
        while (i < n && !isBlank(line[i])) {
            if (line[i] == '"')
                break;
            if (line[i] == '/' && (at(i + 1) == '/' || at(i + 1) == '*'))
                break;
            ++i;
        }
        token.text = line.sliced(start, i - start).toByteArray();
        token.end = i;
        tokens.append(token);
    }
    return tokens;
}

// Walks both texts once, left to right. An empty pattern accepts every name.
bool filterMatches(QByteArrayView pattern, QByteArrayView name)
{
    qsizetype p = 0;
    qsizetype s = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (c == '*') {
            ++p;
            const qsizetype start = p;
            while (p < pattern.size() && pattern[p] != '*' && pattern[p] != '?')
                ++p;
            const QByteArrayView piece = pattern.sliced(start, p - start);
            // The literal text after a star is looked for from `s` on and its first occurrence is
            // taken for good. With "*max" and "sv_maxclients" it is found at 3, `s` becomes 6 and
            // the pattern is used up. A star with no literal after it consumes nothing.
            if (!piece.isEmpty()) {
                const qsizetype found = findNoCase(name, s, piece);
                if (found < 0)
                    return false;
                s = found + piece.size();
            }
        } else if (c == '?') {
            if (s >= name.size())
                return false;
            ++p;
            ++s;
        } else {
            if (s >= name.size() || upper(c) != upper(name[s]))
                return false;
            ++p;
            ++s;
        }
    }
    return true;
}

int drawLength(QByteArrayView text)
{
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A caret at the end or before a non-digit counts as a character. "^2Practice ^7Server" is
        // 19 bytes and gives 15.
        if (text[i] == '^' && i + 1 < text.size() && isDigit(text[i + 1])) {
            ++i;
            continue;
        }
        ++length;
    }
    return length;
}

QList<QByteArray> splitCommands(QByteArrayView text)
{
    QList<QByteArray> commands;
    QByteArray current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == '\n' || c == '\r' || (c == ';' && !quoted)) {
            // Pieces of blanks alone are dropped, which also absorbs the empty piece between \r
            // and \n. Kept commands are not trimmed.
            if (!current.trimmed().isEmpty())
                commands.append(current);
            current.clear();
            // An open quote ends with its line, so it cannot hide the semicolons of the next one.
            quoted = false;
            continue;
        }
        current += c;
    }
    // The last command may have no line end after it.
    if (!current.trimmed().isEmpty())
        commands.append(current);
    return commands;
}

QByteArray escaped(QByteArrayView bytes, qsizetype maxBytes)
{
    static constexpr char hex[] = "0123456789abcdef";
    QByteArray out;
    const qsizetype shown = qMin(bytes.size(), maxBytes);
    out.reserve(shown + 16);
    for (qsizetype i = 0; i < shown; ++i) {
        // Unsigned, so that the shift below gives a table index from 0 to 15: 0xE9 becomes \xe9.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // The count is in input bytes, not escaped ones: 500 bytes with a limit of 400 end in "...
    // (100 more bytes)".
    if (shown < bytes.size())
        out += "... (" + QByteArray::number(bytes.size() - shown) + " more bytes)";
    return out;
}

} // namespace ConsoleLine
