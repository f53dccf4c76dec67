#pragma once

#include <cstdint>

namespace TheTovrik {

// The kinds of view action an element of an image declares in its "Action Type".
enum ViewActionKind : int32_t {
    VAK_REMOVE = 0,
    VAK_NOACTION = -1,
    VAK_SIZESTEPPER = 1,
    VAK_SECTIONTOGGLE = 2,
    VAK_CONDITIONALSHOWHIDE = 3,
    VAK_SHOWHIDEFIELDS = 4,
    VAK_PAGESHOWHIDE = 5,
    VAK_SETFORMAT = 10,
    VAK_SETENABLED = 11,
    VAK_SETJUSTIFICATION = 12,
    VAK_SETSTATE = 20,
    VAK_SETINTEGERVALUE = 21,
    VAK_SWITCHFIELDS = 30,
};

// How a linked element's contribution is combined with the value of its chain's root.
enum ViewActionOperator : int32_t {
    VAO_SET = 0,
    VAO_ADD = 1,
    VAO_TOGGLE = 2,
    VAO_XOR = 3,
    VAO_OR = 4,
    VAO_ANDNOT = 5,
    VAO_SELECTROW = 6,
    VAO_MOVEROW = 7,
    VAO_SETBITS = 8,
};

} // namespace TheTovrik
