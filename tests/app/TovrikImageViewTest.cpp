/*
 * Sets up an image view on a screen definition built from two string fields, then checks what the
 * view passes on to other parts. One test fills a status window from the view and sends an edited
 * description back to the image's field. The other reaches the view through its screen colour
 * interface and compares the result with the displayed field list. The set-up order matters: the
 * definition comes first, then the frame, then the view inside it, and last the document.
 */
#include "app/BaseImageDoc.h"
#include "app/TovrikImageView.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/GuiApplication.h"
#include "views/ImageStatusDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik {
namespace {

class TovrikImageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FieldPeerRegistration::RegisterAll();
        // This list is a source only and ends with SetUp. What the view works on is the
        // definition, a member that lives as long as the test needs it.
        FieldList image(7);
        BaseField::Create(FT_STRING, TovrikView::kStatusInfoField, &image)->SetRect(10, 10, 100, 16);
        BaseField::Create(FT_STRING, TovrikView::kStatusTextField, &image)->SetRect(10, 30, 100, 16);
        image.FindField(TovrikView::kStatusInfoField)->SetStringValue("Opened\nSaved");
        image.FindField(TovrikView::kStatusTextField)->SetStringValue("Morning run");
        InterfaceIOPeerCreator creator;
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&image, false);
        // The definition is built from the peers first and then filled with the field values by
        // StoreAllTo; the view receives it after both steps.
        definition_ = peers->BuildInterface(false);
        peers->StoreAllTo(definition_.get(), nullptr);

        ASSERT_TRUE(frame_.Create(nullptr, platform::RECT{0, 0, 500, 300}, "frame", false));
        ASSERT_TRUE(view_->Create(&frame_, platform::RECT{0, 0, 500, 300}, "view", true));
        view_->SetScreenDefinition(definition_.get(), nullptr);
        document_.SetTitle("Rates NY");
        view_->SetDocument(&document_);
        // A fatal failure here keeps the test body from running, which matters because Field
        // dereferences the list without a check.
        ASSERT_NE(view_->GetImageFields(), nullptr);
    }
    void TearDown() override {
        // The view is a child of the frame, so it goes first. Messages still waiting are then
        // handled while the frame, the document and the definition exist.
        view_.reset();
        platform::GuiApplication::ProcessPendingMessages();
    }
    // The id has to be one that the image holds, since the result of the search is dereferenced at
    // once.
    BaseField& Field(int32_t id) const { return *view_->GetImageFields()->FindField(id); }

    std::unique_ptr<KQInterface> definition_;
    BaseImageDoc document_;
    platform::FrameWnd frame_;
    std::unique_ptr<TovrikImageView> view_ = std::make_unique<TovrikImageView>();
};

TEST_F(TovrikImageViewTest, TheStatusWindowReportsTheImageAndItsDescriptionComesBack) {
    // The status, the caption and the blank state are set to recognisable values beforehand, so
    // that the window's contents can be traced back to the view.
    view_->GetNetworkPeers()->SetCurrentData(300);
    view_->GetNetworkPeers()->SetCaptionText("Feed down");
    Field(TovrikView::kStatusTextField).SetState(BaseField::kStateBlank);

    std::unique_ptr<ImageStatusDlg> status = view_->MakeImageStatus(platform::POINT{40, 50});
    EXPECT_EQ(status->imageName, "Rates NY");
    EXPECT_EQ(status->statusCode, 300);
    EXPECT_EQ(status->statusText, "Feed down");
    EXPECT_EQ(status->userActions, "Opened\nSaved");
    EXPECT_EQ(status->description, "Morning run");
    EXPECT_EQ(status->descriptionState, BaseField::kStateBlank);
    EXPECT_EQ(status->descriptionManual, Field(TovrikView::kStatusTextField).GetManual());
    EXPECT_EQ(status->position.x, 40);
    EXPECT_EQ(status->position.y, 50);

    // Shown with the view; an edited description reaches the image's field when it closes.
    ASSERT_TRUE(status->ShowModeless(*view_));
    // Once the window is shown the test gives up ownership and keeps a plain pointer, which it
    // uses no further after the window has been told to close.
    ImageStatusDlg* shown = status.release();
    BaseField* edit = shown->GetFieldList()->FindField(ImageStatusDlg::kDescriptionField);
    ASSERT_NE(edit, nullptr);
    edit->SetStringValue("Evening run");
    // The OK button is reported as a field event, with no mouse involved. Pending messages are
    // processed before the image's field is read, so that closing can finish.
    shown->OnFieldEvent(shown->GetFieldList()->FindField(ImageStatusDlg::kOkButton));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_STREQ(Field(TovrikView::kStatusTextField).GetStringValue(), "Evening run");
}

TEST_F(TovrikImageViewTest, ScreenColoursAreTheFieldListsEntries) {
    // Colours set through the interface are read back from the display field list, which shows
    // that both sides work on the same entries.
    ScreenColors& screen = *view_;
    FieldList& shown = *view_->GetDisplayFieldList();
    EXPECT_EQ(screen.GetScreenBackgroundColor(), shown.GetBackgroundColorIndex());
    screen.SetScreenBackgroundColor(74);
    screen.SetScreenForegroundColor(82);
    EXPECT_EQ(shown.GetBackgroundColorIndex(), 74);
    EXPECT_EQ(shown.GetForegroundColorIndex(), 82);
    screen.RepaintNow();

    // A view without a screen definition has no field list to ask. The getters fall back to 0, and
    // the setter and the repaint have to get by without one.
    TovrikImageView empty;
    EXPECT_EQ(empty.GetScreenBackgroundColor(), 0);
    EXPECT_EQ(empty.GetScreenForegroundColor(), 0);
    empty.SetScreenBackgroundColor(74);
    empty.RepaintNow();
}

} // namespace
} // namespace TheTovrik
