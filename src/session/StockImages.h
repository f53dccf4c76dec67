#pragma once

#include "session/BaseImageListInterface.h"

namespace TheTovrik {

// The screens the server offers the user, with their rights.
class StockImages : public BaseStockImageListInterface {
public:
    StockImages() : BaseStockImageListInterface(kUserRights) {}
};

} // namespace TheTovrik
