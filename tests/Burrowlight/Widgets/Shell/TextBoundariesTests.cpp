// A text read with its runs of repeated marks cut short breaks exactly where Qt's finder breaks the
// whole text, in every script and next to every kind of character that joins.
#include "Burrowlight/Widgets/Shell/TextBoundaries.h"

#include <QTest>

using burrowlight::TextBoundaries;

namespace {

using Type = QTextBoundaryFinder::BoundaryType;

template <typename Finder> QList<qsizetype> boundariesFrom(Finder& finder, qsizetype from) {
    QList<qsizetype> found;
    finder.setPosition(from);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        found << at;
    }
    return found;
}

} // namespace

class TextBoundariesTests : public QObject {
    Q_OBJECT

  private slots:
    void breaksWhereTheWholeTextBreaks() {
        const QString acute(QChar(0x0301));
        const QString run = acute.repeated(300);
        const QStringList texts{
            QLatin1Char('h') + run + QStringLiteral("x y"),
            QStringLiteral("-o 'h") + run + QStringLiteral("' ") + QStringLiteral("e") + run,
            // Runs no letter carries, or in scripts whose syllables Qt finds by rules of its own.
            run + QStringLiteral("a ") + QLatin1Char(' ') + run,
            QStringLiteral("\u1780") + run + QStringLiteral("\u1781"),
            QStringLiteral("\u0915") + run + QStringLiteral("\u094D\u0937"),
            QStringLiteral("\u0E01") + run + QStringLiteral("\u0E02\u0E03"),
            QStringLiteral("(") + run + QStringLiteral(" x"),
            QStringLiteral("12") + run + QStringLiteral(",345"),
            // What joins across marks: an emoji sequence, a joiner after the run, flags, a line break.
            QStringLiteral("\U0001F44D") + run + QStringLiteral("\u200D\u2764"),
            QLatin1Char('a') + run + QStringLiteral("\u200D\u2764 \U0001F1E9\U0001F1EA\U0001F1EB"),
            QLatin1Char('a') + QString(QChar(0x034F)).repeated(50) + QStringLiteral("b\r\nc") + run,
            QLatin1Char('a') + QString(QChar(0x20DD)).repeated(50) + QString(QChar(0xFE0F)).repeated(9),
        };
        for (const QString& text : texts) {
            for (const Type type : {QTextBoundaryFinder::Grapheme, QTextBoundaryFinder::Line}) {
                QTextBoundaryFinder whole(type, text);
                TextBoundaries read(type, text);
                for (qsizetype from = 0; from < text.size(); from += from < 8 ? 1 : 97) {
                    QCOMPARE(boundariesFrom(read, from), boundariesFrom(whole, from));
                }
            }
        }
    }
};

QTEST_MAIN(TextBoundariesTests)
#include "TextBoundariesTests.moc"
