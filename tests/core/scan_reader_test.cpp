/*
 * Tests ScanReader, which tells a scanner's burst of keys from a person's typing by the time
 * between keys. Keys are replayed with timestamps into read(), which sorts each one through
 * kindOf. On the deciding key, read() gives an Ended with whether the run was a scan, the code,
 * the typed text and whether a run was broken off. The second test drives the reader's clock
 * directly through nextChange, lapse, scannerRun, runLength and interrupt.
 */
#include "core/input/scan_reader.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// One key as the program receives it: how long after the key before, and which.
struct TimedKey {
    // Milliseconds since the key before; readAll adds it to a running clock.
    qint64 after;
    int key;
    QString text;
};

// Every character gets the same gap, so gap sets the pace of the whole run.
std::vector<TimedKey> keysOf(const QString& characters, qint64 gap)
{
    std::vector<TimedKey> keys;
    for (const QChar c : characters)
        keys.push_back({gap, c.unicode(), QString(c)});
    return keys;
}

TimedKey key(qint64 after, int code, const char* text)
{
    return {after, code, QString::fromLatin1(text)};
}

TimedKey returnKey(qint64 after)
{
    return {after, Qt::Key_Return, QStringLiteral("\r")};
}

struct ScanCase {
    const char* name;
    std::vector<TimedKey> keys;
    bool scan;
    QString code;
    QString typed;
    bool broken = false;
};

// The clock starts at 5000, so no key falls at time zero. Only the last key's Ended is returned,
// so each case ends with the key whose verdict it checks.
ScanReader::Ended readAll(const std::vector<TimedKey>& keys)
{
    ScanReader reader;
    qint64 now = 5000;
    ScanReader::Ended last;
    for (const TimedKey& key : keys) {
        now += key.after;
        last = reader.read(ScanReader::kindOf(key.key, key.text), key.text, now);
    }
    return last;
}

// first is taken by value, so chained + calls build a case without changing the vectors they start
// from.
std::vector<TimedKey> operator+(std::vector<TimedKey> first, const std::vector<TimedKey>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace

TEST(ScanReaderTest, TellsAScannersKeysFromAPersons)
{
    const QString code = QStringLiteral("8840007000014");
    const QString ean8 = QStringLiteral("12345670");
    std::vector<TimedKey> uneven;
    // Thirteen gaps for the thirteen digits. The case still expects a scan, although several gaps
    // are longer than the 36 ms that makes a steady run a person's.
    const qint64 unevenGaps[] = {0, 1, 60, 2, 5, 40, 1, 70, 3, 2, 30, 1, 9};
    for (int i = 0; i < code.size(); ++i)
        uneven.push_back({unevenGaps[i], code.at(i).unicode(), code.mid(i, 1)});
    std::vector<TimedKey> pauseMidCode = keysOf(code.left(6), 5);
    // The seventh digit comes 150 ms after the sixth and the rest 5 ms apart, and the code is
    // still read as one scan.
    pauseMidCode.push_back({150, code.at(6).unicode(), code.mid(6, 1)});
    pauseMidCode = pauseMidCode + keysOf(code.mid(7), 5);
    const TimedKey shift = key(3, Qt::Key_Shift, "");

    // The rows fix these limits: 35 ms between keys is a scanner and 36 ms a person. An end key
    // 199 ms after a scanner's run still ends a scan; at 250 ms it ends the run as broken with
    // nothing typed; at 401 ms it counts for nothing. After a 250 ms pause "99" is dropped from
    // code and typed alike. Three characters at a scanner's pace are broken but stay typed.
    const std::vector<ScanCase> cases {
        {"1 ms apart", keysOf(ean8, 1) + std::vector {returnKey(1)}, true, ean8, ean8},
        {"35 ms apart", keysOf(ean8, 35) + std::vector {returnKey(35)}, true, ean8, ean8},
        {"36 ms apart: a fast person", keysOf(ean8, 36) + std::vector {returnKey(36)}, false, {},
            ean8},
        {"keypad Enter", keysOf(ean8, 8) + std::vector {key(8, Qt::Key_Enter, "\r")}, true, ean8,
            ean8},
        {"Linefeed", keysOf(ean8, 8) + std::vector {key(8, '\n', "\n")}, true, ean8, ean8},
        {"uneven keys", uneven + std::vector {returnKey(4)}, true, code, code},
        {"a pause mid-code", pauseMidCode + std::vector {returnKey(5)}, true, code, code},
        {"a pause before the end key", keysOf(ean8, 15) + std::vector {returnKey(199)}, true, ean8,
            ean8},
        {"a pause past the gap starts anew",
            keysOf(QStringLiteral("99"), 5) + std::vector {key(250, '1', "1")}
                + keysOf(ean8.mid(1), 5) + std::vector {returnKey(5)},
            true, ean8, ean8},
        {"a person's key, then a scan",
            keysOf(QStringLiteral("5"), 0) + std::vector {key(150, '1', "1")}
                + keysOf(ean8.mid(1), 5) + std::vector {returnKey(5)},
            true, ean8, QStringLiteral("5") + ean8},
        {"a person's amount", keysOf(QStringLiteral("1250"), 180) + std::vector {returnKey(150)},
            false, {}, QStringLiteral("1250")},
        {"too short for a code", keysOf(QStringLiteral("123"), 5) + std::vector {returnKey(5)},
            false, {}, QStringLiteral("123"), true},
        {"a late end", keysOf(ean8, 5) + std::vector {returnKey(250)}, false, {}, {}, true},
        {"an end long after", keysOf(ean8, 5) + std::vector {returnKey(401)}, false, {}, {}},
        {"Backspace within", keysOf(ean8, 5) + std::vector {key(5, Qt::Key_Backspace, "\b")}, false,
            {}, {}, true},
        {"shift adds nothing",
            std::vector {shift} + std::vector {key(1, 'A', "A")} + std::vector {shift}
                + keysOf(QStringLiteral("123"), 5) + std::vector {returnKey(5)},
            true, QStringLiteral("A123"), QStringLiteral("A123")},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanReader::Ended ended = readAll(c.keys);
        EXPECT_EQ(ended.scan, c.scan);
        EXPECT_EQ(ended.code, c.code);
        EXPECT_EQ(ended.typed, c.typed);
        EXPECT_EQ(ended.broken, c.broken);
    }
}

// A lone character is a person's key unless a second key follows at a scanner's pace; a
// scanner's run then waits for its next key as long as the gap allows, and lapses after it.
TEST(ScanReaderTest, ARunWaitsForItsNextKey)
{
    ScanReader reader;
    reader.read(ScanReader::Key::character, QStringLiteral("1"), 1000);
    EXPECT_FALSE(reader.scannerRun());
    // 1000 + 36: with no second key by then, the lone "1" becomes a person's key.
    EXPECT_EQ(reader.nextChange(), 1036);
    reader.read(ScanReader::Key::character, QStringLiteral("2"), 1010);
    EXPECT_TRUE(reader.scannerRun());
    // 1010 + 201: a scanner's run lapses once more than 200 ms pass without a key.
    EXPECT_EQ(reader.nextChange(), 1211);
    // A pause within the gap keeps the run.
    reader.read(ScanReader::Key::character, QStringLiteral("3"), 1190);
    EXPECT_EQ(reader.runLength(), 3);
    // The third key at 1190 moves the limit to 1391. lapse reports the change only once, so 1392
    // answers false after the run is gone.
    EXPECT_FALSE(reader.lapse(1390));
    EXPECT_TRUE(reader.lapse(1391));
    EXPECT_FALSE(reader.lapse(1392));
    EXPECT_EQ(reader.runLength(), 0);
    // -1 means that nothing is pending.
    EXPECT_EQ(reader.nextChange(), -1);
    // The end key that comes soon after ends the lapsed run: it is no person's Return.
    const ScanReader::Ended late = reader.read(ScanReader::Key::end, QString(), 1500);
    EXPECT_TRUE(late.broken);
    EXPECT_FALSE(late.scan);
    // A person's key and a later one: each is a run of its own, the typed text goes on.
    reader.read(ScanReader::Key::character, QStringLiteral("4"), 3000);
    reader.read(ScanReader::Key::character, QStringLiteral("5"), 3100);
    // At 100 ms apart, "5" starts a run of its own with length 1 rather than joining "4".
    EXPECT_FALSE(reader.scannerRun());
    EXPECT_EQ(reader.runLength(), 1);
    const ScanReader::Ended ended = reader.read(ScanReader::Key::end, QString(), 3200);
    EXPECT_EQ(ended.typed, QStringLiteral("45"));
    EXPECT_FALSE(ended.scan);
    EXPECT_FALSE(ended.broken);
    // A press breaks a scanner's run off.
    reader.read(ScanReader::Key::character, QStringLiteral("6"), 4000);
    reader.read(ScanReader::Key::character, QStringLiteral("7"), 4005);
    EXPECT_TRUE(reader.interrupt());
    // interrupt breaks off a live scanner's run, and a second call finds no run left.
    EXPECT_FALSE(reader.interrupt());
}
