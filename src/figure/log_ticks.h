#pragma once
// Ticks of a base-10 log axis, chosen as matplotlib chooses them: major ticks on decades, every
// `stride`-th decade when too many fit; minor ticks at 2..9 times each decade when the majors
// take every decade and the view spans at most ten; and, in a view holding at most one of those,
// plain nice-number ticks instead. Labels read "10^{k}" (drawn as a superscript) for decades and
// "c×10^{k}" for the minor ticks that short views label.
#include <vector>

#include "figure/ticks.h"

namespace velorim::figure {

// Major ticks of the positive view [lo, hi] (either order); `numticks` is the axis' tick room
// (the linear bin count), clipped to 2..9 as matplotlib does.
TickSet log_major_ticks(double lo, double hi, int numticks);
// Minor ticks of the same view, without those on a major tick; labelled only in short views.
TickSet log_minor_ticks(double lo, double hi, int numticks, const std::vector<double>& majors);
// The label of a tick at v > 0 in a view spanning `decades` decades; empty when unlabelled.
std::string log_label(double v, double decades);

}  // namespace velorim::figure
