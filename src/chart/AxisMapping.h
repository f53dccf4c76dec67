#pragma once

namespace TheTovrik {

// A linear map between values and pixels along one direction.
struct AxisMapping {
    double valueOrigin = 0.0;
    double valueExtent = 1.0;
    double pixelOrigin = 0.0;
    double pixelExtent = 1.0;

    // An extent of 0 (an axis over a single value) maps every value to the origin instead of
    // dividing by it.
    double Map(double value) const {
        double offset = value - valueOrigin;
        if (pixelExtent != valueExtent)
            offset = valueExtent != 0.0 ? offset * (pixelExtent / valueExtent) : 0.0;
        return offset + pixelOrigin;
    }
    double Unmap(double pixel) const {
        double offset = pixel - pixelOrigin;
        if (pixelExtent != valueExtent)
            offset = pixelExtent != 0.0 ? offset * (valueExtent / pixelExtent) : 0.0;
        return offset + valueOrigin;
    }
};

} // namespace TheTovrik
