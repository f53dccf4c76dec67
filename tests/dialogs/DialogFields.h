#pragma once

#include "controls/BaseDialog.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TheTovrik::testing {

// A field of the dialog's list by id; the test fails when there is none.
inline BaseField& FieldOf(const BaseDialog& dialog, int32_t id) {
    BaseField* field = dialog.GetFieldList()->FindField(id);
    EXPECT_NE(field, nullptr) << id;
    return *field;
}

// A click as the user makes it: the field acts, then the dialog hears of it.
inline void ClickField(const BaseDialog& dialog, int32_t id) {
    ASSERT_TRUE(dialog.GetFieldList()->ActivateField(&FieldOf(dialog, id))) << id;
}

} // namespace TheTovrik::testing
