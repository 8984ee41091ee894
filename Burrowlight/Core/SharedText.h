#pragma once

#include <QStringView>

namespace burrowlight {

// How many code units two texts share at their start; and at their end, leaving the first `beyond`
// code units of both out. Compared a block at a time: the texts may be megabytes long.
qsizetype sharedStart(QStringView one, QStringView other);
qsizetype sharedEnd(QStringView one, QStringView other, qsizetype beyond = 0);

} // namespace burrowlight
