#include "Zoom.h"

#include <algorithm>

namespace viewer
{

namespace
{
// Factors that differ by less than this are the same step (fit modes give odd factors).
constexpr double kSameStep = 0.005;
} // namespace

const QList<double> &zoomSteps()
{
    static const QList<double> steps{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    return steps;
}

double clampZoom(double factor)
{
    return std::clamp(factor, kMinZoom, kMaxZoom);
}

double nextZoomStep(double factor)
{
    for (double step : zoomSteps())
        if (step > factor + kSameStep)
            return step;
    return kMaxZoom;
}

double previousZoomStep(double factor)
{
    const QList<double> &steps = zoomSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < factor - kSameStep)
            return *it;
    return kMinZoom;
}

} // namespace viewer
