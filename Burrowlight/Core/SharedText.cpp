/*
 * Measures the common prefix of two UTF-16 texts, and their common suffix short of a given count
 * of leading units. It compares 4096-unit blocks with memcmp, then finishes one unit at a time.
 */
#include "Burrowlight/Core/SharedText.h"

#include <algorithm>
#include <cstring>

namespace burrowlight {

namespace {

constexpr qsizetype block = 4096;

bool sameUnits(const QChar* one, const QChar* other, qsizetype count) {
    return std::memcmp(one, other, static_cast<size_t>(count) * sizeof(QChar)) == 0;
}

} // namespace

qsizetype sharedStart(QStringView one, QStringView other) {
    const qsizetype size = std::min(one.size(), other.size());
    qsizetype at = 0;
    while (at + block <= size && sameUnits(one.data() + at, other.data() + at, block)) {
        at += block;
    }
    while (at < size && one[at] == other[at]) {
        ++at;
    }
    return at;
}

qsizetype sharedEnd(QStringView one, QStringView other, qsizetype beyond) {
    // With `beyond` set to the shared start, the suffix and the prefix cannot overlap; a `beyond`
    // past the shorter size makes `most` negative, and the result is 0.
    const qsizetype most = std::min(one.size(), other.size()) - beyond;
    const auto endOf = [](QStringView text, qsizetype back) { return text.data() + text.size() - back; };
    qsizetype back = 0;
    while (back + block <= most && sameUnits(endOf(one, back + block), endOf(other, back + block), block)) {
        back += block;
    }
    while (back < most && one[one.size() - back - 1] == other[other.size() - back - 1]) {
        ++back;
    }
    return back;
}

} // namespace burrowlight
