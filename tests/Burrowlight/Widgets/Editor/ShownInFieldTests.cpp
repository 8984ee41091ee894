#include "Burrowlight/Widgets/Editor/ShownInField.h"

#include <QTest>

using namespace burrowlight;

namespace {

QString carrying(const QString& letter, int marks) {
    return letter + QString(marks, QChar(0x0301));
}

const QString astralMark = QString::fromUcs4(U"\U000101FD");

} // namespace

class ShownInFieldTests : public QObject {
    Q_OBJECT

  private slots:
    // A character shows at most its first 32 code units, never half of a surrogate pair, wherever
    // its marks fall in how the text is read.
    void aCharacterShowsItsFirstCodeUnits() {
        const QString acrossReadings = carrying(QStringLiteral("a"), 8190) + astralMark +
                                       QString(100, QChar(0x0301)) + QStringLiteral("b");
        QCOMPARE(ShownInField(acrossReadings).shown(), acrossReadings.left(32) + QStringLiteral("b"));
        QCOMPARE(ShownInField(QStringLiteral("a") + astralMark.repeated(40)).shown(),
                 QStringLiteral("a") + astralMark.repeated(15));
    }

    // A document shows each break as one separator, U+2028 as it is; a break typed there is stored
    // as a line feed.
    void aDocumentShowsEachBreakAsOne() {
        ShownInField note(QStringLiteral("a\r\nb\rc\u2028d\uFDD0e"), FieldBreaks::asParagraphs);
        QCOMPARE(note.shown(), QStringLiteral("a\u2029b\u2029c\u2028d\u2029e"));
        QCOMPARE(note.storedPosition(2), 3);
        note.fieldChanged(9, 9, QStringLiteral("\u2029"));
        QCOMPARE(note.stored(), QStringLiteral("a\r\nb\rc\u2028d\uFDD0e\n"));
    }

    // An edit finds characters again only around itself, and says what the field must show there.
    void anEditIsFollowedOnlyAroundIt() {
        const QString crafted = carrying(QStringLiteral("a"), 50'000);
        const QString words = QStringLiteral("words ").repeated(20'000);
        const qsizetype oneLine = 200'000;
        ShownInField field(crafted + words + crafted, FieldBreaks::asParagraphs, oneLine);

        const AppliedEdit inWords = field.fieldChanged(38, 38, QStringLiteral("x"));
        QCOMPARE(inWords.storedStart, 50'001 + 6);
        QVERIFY(inWords.shown.size() < 8);
        const AppliedEdit afterCrafted = field.fieldChanged(32, 32, QString(40, QChar(0x0301)));
        QCOMPARE(afterCrafted.storedStart, 50'001);
        QVERIFY(afterCrafted.shown.size() <= 33);
        QCOMPARE(field.stored(), carrying(QStringLiteral("a"), 50'040) + QStringLiteral("words x") +
                                     words.sliced(6) + crafted);
        QCOMPARE(field.shown(), ShownInField(field.stored(), FieldBreaks::asParagraphs, oneLine).shown());
    }
};

QTEST_GUILESS_MAIN(ShownInFieldTests)
#include "ShownInFieldTests.moc"
