#include "core/input/key_hold_back.h"

#include <utility>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A key as a dialog receives it: how long after the key before, which, and whether it is a
// held key's repeat.
struct DialogKey {
    DialogKey(qint64 after, int key, QString text, bool autoRepeat = false)
        : after(after), key(key), text(std::move(text)), autoRepeat(autoRepeat)
    { }
    DialogKey(qint64 after, int key, const char* text, bool autoRepeat = false)
        : DialogKey(after, key, QString::fromLatin1(text), autoRepeat)
    { }

    qint64 after;
    int key;
    QString text;
    bool autoRepeat = false;
};

std::vector<DialogKey> charsOf(const QString& characters, qint64 gap)
{
    std::vector<DialogKey> keys;
    for (const QChar c : characters)
        keys.push_back({gap, c.unicode(), QString(c)});
    return keys;
}

DialogKey returnAfter(qint64 after)
{
    return {after, Qt::Key_Return, QStringLiteral("\r")};
}

std::vector<DialogKey> operator+(std::vector<DialogKey> first, const std::vector<DialogKey>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// What a dialog whose keys are held back ends with: the text its field received, how often its
// default button was pressed, the scans taken and the cashier told of a broken one. The timer
// of the input owner is a tick at each moment the hold-back names, on a clock that stands still
// between keys.
struct Dialog {
    QString field;
    int pressed = 0;
    int otherKeys = 0;
    QStringList scans;
    int toldBroken = 0;
    // The moment each character reached the field.
    std::vector<qint64> reachedAt;
};

class DialogRun {
public:
    void take(const KeyHoldBack::Outcome& outcome, qint64 now)
    {
        for (const KeyHoldBack::HeldKey& key : outcome.typed) {
            dialog.field += key.text;
            dialog.reachedAt.push_back(now);
        }
        dialog.toldBroken += outcome.broken ? 1 : 0;
    }
    void waitUntil(qint64 at)
    {
        for (qint64 next = hold.nextChange(); next >= 0 && next <= at; next = hold.nextChange())
            take(hold.tick(next), next);
    }
    void key(const DialogKey& key)
    {
        now += key.after;
        waitUntil(now - 1);
        const ScanReader::Key kind = ScanReader::kindOf(key.key, key.text);
        take(hold.read(kind, key.text, now), now);
        switch (hold.hold(kind, {nullptr, key.key, 0, key.text})) {
        case KeyHoldBack::Act::hold:
            return;
        case KeyHoldBack::Act::swallow:
            if (hold.ended().scan)
                dialog.scans.append(hold.ended().code);
            return;
        case KeyHoldBack::Act::pass:
            break;
        }
        if (kind == ScanReader::Key::end)
            ++dialog.pressed;
        else if (ScanReader::kindOf(key.key, key.text) == ScanReader::Key::character)
            typeNow(key.text);
        else
            ++dialog.otherKeys;
    }
    void typeNow(const QString& text)
    {
        dialog.field += text;
        dialog.reachedAt.push_back(now);
    }
    Dialog all(const std::vector<DialogKey>& keys)
    {
        for (const DialogKey& k : keys)
            key(k);
        waitUntil(now + 10'000);
        return dialog;
    }

    KeyHoldBack hold;
    Dialog dialog;
    qint64 now = 5000;
};

Dialog typedIntoADialog(const std::vector<DialogKey>& keys)
{
    return DialogRun().all(keys);
}

// A scanner's code, 15 ms a key, with one pause of `pause` before character `at` (at the code's
// length: before the end key), ended by `end`.
std::vector<DialogKey> pausedScan(const QString& code, int at, qint64 pause, const DialogKey& end)
{
    std::vector<DialogKey> keys = charsOf(code, 15);
    keys.push_back(end);
    keys[at].after = pause;
    keys.front().after = 1000;
    return keys;
}

const QString ean8 = QStringLiteral("12345670");
const QString ean13 = QStringLiteral("8840007000014");

} // namespace

// A scanner that pauses within a code: up to the scan rule's gap the code is read whole in every
// place, whatever ends it; past the gap what came before the pause is dropped and told, and
// nothing of it reaches a field or presses a button.
TEST(KeyHoldBackTest, APauseWithinACodeNeverTypesNorPresses)
{
    const std::vector<DialogKey> ends {returnAfter(15), {15, Qt::Key_Enter, QStringLiteral("\r")},
        {15, '\n', QStringLiteral("\n")}};
    for (const QString& code : {ean8, ean13}) {
        const int length = int(code.size());
        for (const int at : {2, 4, length - 1, length}) {
            for (const DialogKey& end : ends) {
                for (const qint64 pause : {80, 125, 150, 199}) {
                    SCOPED_TRACE(QStringLiteral("%1, %2 ms before key %3, end %4")
                                     .arg(code)
                                     .arg(pause)
                                     .arg(at)
                                     .arg(end.key)
                                     .toStdString());
                    const Dialog dialog = typedIntoADialog(pausedScan(code, at, pause, end));
                    EXPECT_EQ(dialog.scans, QStringList {code});
                    EXPECT_EQ(dialog.field, QString());
                    EXPECT_EQ(dialog.pressed, 0);
                    EXPECT_EQ(dialog.toldBroken, 0);
                }
                SCOPED_TRACE(QStringLiteral("%1, 250 ms before key %2, end %3")
                                 .arg(code)
                                 .arg(at)
                                 .arg(end.key)
                                 .toStdString());
                // Past the gap: the head is broken off. A tail long enough is a code of its own;
                // a shorter one, or the end key alone, ends a broken scan.
                const Dialog dialog = typedIntoADialog(pausedScan(code, at, 250, end));
                const QString tail = code.mid(at);
                const bool tailIsACode = tail.size() >= ScanReader::scanMinimumLength;
                EXPECT_EQ(dialog.scans, tailIsACode ? QStringList {tail} : QStringList {});
                EXPECT_EQ(dialog.toldBroken, tailIsACode || tail.isEmpty() ? 1 : 2);
                EXPECT_EQ(dialog.field, QString());
                EXPECT_EQ(dialog.pressed, 0);
            }
        }
    }
}

// Keys at a scanner's pace that end without a code are dropped, and whatever ends them presses
// nothing; a person's keys around them still reach the field.
TEST(KeyHoldBackTest, WhatAScannersKeysEndIn)
{
    struct Case {
        const char* name;
        std::vector<DialogKey> keys;
        QString field;
        int pressed;
        QStringList scans;
        int toldBroken;
        int otherKeys = 0;
    };
    const DialogKey escape {15, Qt::Key_Escape, QStringLiteral("\x1b")};
    const std::vector<Case> cases {
        {"no end key", charsOf(ean8, 15), {}, 0, {}, 1},
        {"too short", charsOf(QStringLiteral("029"), 15) + std::vector {returnAfter(15)}, {}, 0, {},
            1},
        {"a lone character and its end key", {{1000, '0', "0"}, returnAfter(15)}, {}, 0, {}, 1},
        {"broken by Escape", charsOf(ean8, 15) + std::vector {escape}, {}, 0, {}, 1},
        {"the rest of a broken scan, its end key slow",
            charsOf(ean8.left(7), 15) + std::vector<DialogKey> {{250, '0', "0"}, returnAfter(60)},
            {}, 0, {}, 2},
        {"two pauses within the gap",
            charsOf(QStringLiteral("123"), 15) + std::vector<DialogKey> {{150, '4', "4"}}
                + charsOf(QStringLiteral("56"), 15) + std::vector<DialogKey> {{190, '7', "7"}}
                + std::vector<DialogKey> {{15, '0', "0"}, returnAfter(15)},
            {}, 0, {ean8}, 0},
        {"a person's keys after a scan",
            charsOf(ean8, 15) + std::vector {returnAfter(15)}
                + std::vector<DialogKey> {{300, '1', "1"}, {150, '2', "2"}, {150, '5', "5"}}
                + std::vector {returnAfter(150)},
            QStringLiteral("125"), 1, {ean8}, 0},
        {"a person's key soon after a scan",
            charsOf(ean8, 15) + std::vector {returnAfter(15)}
                + std::vector<DialogKey> {{60, '9', "9"}},
            QStringLiteral("9"), 0, {ean8}, 0},
        {"a person's key, then a scan",
            std::vector<DialogKey> {{1000, '5', "5"}, {150, '1', "1"}} + charsOf(ean8.mid(1), 15)
                + std::vector {returnAfter(15)},
            QStringLiteral("5"), 0, {ean8}, 0},
        {"a person's Escape after their key",
            std::vector<DialogKey> {{1000, '5', "5"}, {20, Qt::Key_Escape, "\x1b"}},
            QStringLiteral("5"), 0, {}, 0, 1},
        // A held key's repeats come at a scanner's pace: read as a scan broken off, never typed
        // (X11 reports a scanner's doubled character as a repeat, so a repeat tells nothing).
        {"a held key's repeats",
            std::vector<DialogKey> {{1000, '0', "0"}, {500, '0', "0", true}, {33, '0', "0", true},
                {33, '0', "0", true}, {33, '0', "0", true}},
            QStringLiteral("0"), 0, {}, 1},
        {"a held Return's repeats",
            std::vector<DialogKey> {{1000, '7', "7"}, returnAfter(150),
                {500, Qt::Key_Return, "\r", true}, {33, Qt::Key_Return, "\r", true}},
            QStringLiteral("7"), 3, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialog dialog = typedIntoADialog(c.keys);
        EXPECT_EQ(dialog.field, c.field);
        EXPECT_EQ(dialog.pressed, c.pressed);
        EXPECT_EQ(dialog.scans, c.scans);
        EXPECT_EQ(dialog.toldBroken, c.toldBroken);
        EXPECT_EQ(dialog.otherKeys, c.otherKeys);
    }
}

// A person's typing reaches the field as soon as no second key at a scanner's pace followed it,
// in the order it was typed, before the key that comes after it.
TEST(KeyHoldBackTest, APersonsKeysReachTheFieldAtOnce)
{
    DialogRun run;
    run.key({1000, '1', "1"});
    run.waitUntil(run.now + ScanReader::scanPaceMsecs + 1);
    EXPECT_EQ(run.dialog.field, QStringLiteral("1"));
    EXPECT_EQ(run.dialog.reachedAt, std::vector<qint64> {6000 + ScanReader::scanPaceMsecs + 1});
    // Keys one after another: each reaches the field before the next is read.
    run.key({100, '2', "2"});
    run.key({100, Qt::Key_Backspace, "\b"});
    EXPECT_EQ(run.dialog.field, QStringLiteral("12"));
    run.key(returnAfter(100));
    EXPECT_EQ(run.dialog.pressed, 1);
    EXPECT_FALSE(run.hold.holds());
    // A press hands on what was typed just before it.
    run.key({1000, '3', "3"});
    run.take(run.hold.interrupt(run.now + 5), run.now + 5);
    EXPECT_EQ(run.dialog.field, QStringLiteral("123"));
    // The place going hands on a person's keys and drops a scanner's (whose run, never ended,
    // is then told).
    run.key({1000, '4', "4"});
    run.take(run.hold.leave(), run.now);
    EXPECT_EQ(run.dialog.field, QStringLiteral("1234"));
    run.key({1000, '5', "5"});
    run.key({10, '6', "6"});
    run.take(run.hold.leave(), run.now);
    run.waitUntil(run.now + 1000);
    EXPECT_EQ(run.dialog.field, QStringLiteral("1234"));
    EXPECT_EQ(run.dialog.toldBroken, 1);
}
