#pragma once

#include <QList>

namespace viewer
{

enum class ZoomMode { FitWidth, FitPage, Percent };

// Zoom factors: 1.0 shows a page at its real size on the screen.
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 4.0;

// The fixed steps of the zoom box and of Ctrl++ / Ctrl+-.
const QList<double> &zoomSteps();
// The first step above (or below) the factor, or the factor clamped at the ends.
double nextZoomStep(double factor);
double previousZoomStep(double factor);
double clampZoom(double factor);

} // namespace viewer
