#pragma once

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/Window.h"
#include "views/BaseView.h"
#include "views/ViewActionList.h"

#include <string>
#include <vector>

namespace TheTovrik::testing {

// Sets which keys the view reads as held.
void HoldKey(platform::UINT virtualKey, bool held);

// A field of any type code whose clicks are counted; it may open an editor window when clicked
// and paints itself in a solid colour.
class ProbeField : public BaseField {
public:
    ProbeField(int32_t id, FieldList* list, int32_t type) : BaseField(id, list, type) {}
    void Click() override {
        ++clicks;
        if (widgetOnClick)
            SetActiveWidget(widgetOnClick);
    }
    void Paint(platform::DC& dc) override;

    int clicks = 0;
    platform::Window* widgetOnClick = nullptr;
    platform::COLORREF valueColor = platform::RGB(0, 0, 0);
};

// A visible, enabled probe at a rectangle (logical units).
ProbeField* AddField(FieldList& list, int32_t id, platform::RECT rect, int32_t type = FT_STRING);

// A field list that reports its deletion.
class ProbeList : public FieldList {
public:
    ProbeList(int32_t id, bool* deleted) : FieldList(id), deleted_(deleted) {}
    ~ProbeList() override {
        if (deleted_)
            *deleted_ = true;
    }

private:
    bool* deleted_;
};

// View actions that record what they are asked to run.
class FakeActions : public ViewActionList {
public:
    explicit FakeActions(bool* deleted = nullptr) : deleted_(deleted) {}
    ~FakeActions() override {
        if (deleted_)
            *deleted_ = true;
    }
    bool FireActions(int32_t sourceFieldId, int flags) override {
        fired.push_back(sourceFieldId);
        lastFlags = flags;
        return handles;
    }
    bool IsChanged() const override { return changes; }

    std::vector<int32_t> fired;
    int lastFlags = -1;
    bool handles = true;
    bool changes = false;

private:
    bool* deleted_;
};

// A frame with room around its view, as borders, a caption and bars would take, and a minimum
// tracking size the test chooses.
class TestFrame : public platform::FrameWnd {
public:
    static constexpr int kBorder = 4;
    static constexpr int kCaption = 20;

    ~TestFrame() override { DestroyWindow(); }
    void RecalcLayout() override {
        if (platform::Window* view = GetActiveView()) {
            const platform::RECT client = GetClientRect();
            view->MoveWindow(
                platform::RECT{kBorder, kCaption, client.right - kBorder, client.bottom - kBorder});
        }
    }
    platform::SIZE GetMinTrackSize() const override { return minTrack; }

    platform::SIZE minTrack{50, 20};
};

// A view that records the field information it is asked to show and the commands it gets.
class TestView : public BaseView {
public:
    ~TestView() override { DestroyWindow(); }

    std::vector<int32_t> informationIds;
    std::vector<std::string>* journal = nullptr;
    // Runs the real field information dialog as well.
    bool showInformation = false;

protected:
    void ShowFieldInformation(FieldList& list, int32_t fieldId) override {
        informationIds.push_back(fieldId);
        if (showInformation)
            BaseView::ShowFieldInformation(list, fieldId);
    }
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM) override {
        if (journal)
            journal->push_back("command " + std::to_string(wParam));
        return true;
    }
};

} // namespace TheTovrik::testing
