#pragma once

#include "ControlsTestSupport.h"
#include "controls/BaseDialog.h"
#include "controls/PopupEditorFactory.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ValueField.h"
#include "platform/gui/Desktop.h"
#include "util/Profile.h"

#include <memory>
#include <string_view>

namespace TheTovrik::testing {

// A screen with one field of a given class whose click opens the program's own editor.
template <class Field> class FieldScreen {
public:
    explicit FieldScreen(platform::RECT desktop = {0, 0, 1200, 900})
        : FieldScreen(desktop, [](FieldList* list) { return new Field(5, list); }) {}
    ~FieldScreen() {
        if (platform::Window* open = List().GetActiveWidget())
            open->SendMessage(platform::WM_CLOSE);
        PumpMessages();
        platform::SetDesktopRectForTesting(nullptr);
    }

    FieldList& List() { return *screen_.GetFieldList(); }

    // Presses the field as a click does; the editor it opened, or null.
    template <class Editor> Editor* Open() {
        return List().ActivateField(field) ? dynamic_cast<Editor*>(List().GetActiveWidget()) : nullptr;
    }

    static void Type(platform::Window& editor, std::string_view keys) {
        for (char c : keys)
            editor.SendMessage(platform::WM_CHAR, static_cast<unsigned char>(c), 1);
    }

    Field* field = nullptr;

protected:
    template <class Make> FieldScreen(platform::RECT desktop, Make make) : desktop_(desktop) {
        PopupEditorFactory::Install();
        platform::SetDesktopRectForTesting(&desktop_);
        auto list = std::make_unique<FieldList>(1);
        field = make(list.get());
        field->SetRect(20, 20, 120, 20);
        field->SetEnabled(true);
        screen_.SetFieldList(std::move(list));
        screen_.CreateIndirect(nullptr);
    }

private:
    platform::RECT desktop_;
    BaseDialog screen_{nullptr, false};
};

// A screen with one value field whose clicks open the program's own popup editors.
class EditorScreen : public FieldScreen<ValueField> {
public:
    EditorScreen(int32_t type, bool smallEditors)
        : FieldScreen({0, 0, 1200, 900}, [type, smallEditors](FieldList* list) {
              // Every kind of editor, so that what an earlier test left in the profile chooses none.
              for (const char* kind : {"Regular", "Price", "Fraction", "Bondprice", "Date", "String"})
                  WriteProfileString(ValueField::kSmallWidgetsSection, kind, smallEditors ? "Y" : "N");
              auto* made = new ValueField(5, list, type);
              made->SetBlankable(false);
              return made;
          }) {}
};

} // namespace TheTovrik::testing
