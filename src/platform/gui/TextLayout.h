#pragma once

#include <memory>

namespace TheTovrik::platform {

// A text laid out by a device context and kept by whoever draws the same text on every paint (a
// field's title or value): measuring and drawing it again take the layout as it is, without a
// lookup, until the text, the font or the zoom changes. A copy starts empty.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&);
    TextLayout& operator=(const TextLayout&);

    // What the device context keeps; only DC.cpp knows it.
    struct Data;

private:
    friend class DC;
    std::unique_ptr<Data> data_;
};

} // namespace TheTovrik::platform
