#pragma once

#include <QString>
#include <QTextBoundaryFinder>
#include <vector>

namespace burrowlight {

// Where a text's characters or lines may break, as QTextBoundaryFinder finds them, read at the cost
// of what the text shows rather than of all it holds. The finder reads a copy of the text in which
// each long run of one combining mark repeated on a letter keeps only its first two marks: any
// number of them join the letter's character and hold the line together as two do, so the copy
// breaks where the text does. Positions are the text's. The text must outlive it.
class TextBoundaries {
  public:
    TextBoundaries(QTextBoundaryFinder::BoundaryType type, QStringView text);
    // The same text, read again for another type of boundary.
    TextBoundaries(QTextBoundaryFinder::BoundaryType type, const TextBoundaries& sameText);

    void setPosition(qsizetype position);
    // The first boundary after the position, which moves there; -1 past the end.
    qsizetype toNextBoundary();

  private:
    // Where a run cut short ends, in the copy and in the text.
    struct Cut {
        qsizetype readEnd;
        qsizetype textEnd;
    };

    QStringView read() const;
    qsizetype textPosition(qsizetype readPosition) const;
    qsizetype readPosition(qsizetype textPosition) const;

    QStringView text_;
    QString copy_;
    std::vector<Cut> cuts_;
    QTextBoundaryFinder finder_;
};

// How many code units of the start of `text` a TextBoundaries reads as `length`, never ending inside
// a run it cuts short.
qsizetype unitsReadAs(QStringView text, qsizetype length);

} // namespace burrowlight
