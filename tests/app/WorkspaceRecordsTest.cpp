/*
 * Checks the ownership and default rules of the in-memory workspace tree: a configuration holds
 * sheets, a sheet holds reference-counted images, and an image holds a view-state stream. Records
 * are made through AddSheet and AddImage, which return raw pointers to what the parent already
 * keeps. The tests work on these objects directly, with no window, server or saved data.
 */
#include "app/clsWorkspaceConfiguration.h"

#include "util/BufferStream.h"
#include "util/KQException.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

TEST(WorkspaceRecordsTest, NewRecordsCarryTheirDefaults) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration);
    EXPECT_EQ(configuration->RefCount(), 1);
    EXPECT_EQ(configuration->Name, "");
    EXPECT_TRUE(configuration->Sheets.empty());
    EXPECT_EQ(configuration->ZoomDefault, 1.0);
    EXPECT_EQ(configuration->ZoomMax, 1.0);
    EXPECT_EQ(configuration->ZoomMin, 1.0);
    EXPECT_EQ(configuration->ActiveTab, 0);

    clsWorkspaceSheetConfiguration* sheet = configuration->AddSheet();
    ASSERT_EQ(configuration->Sheets.size(), 1u);
    EXPECT_EQ(configuration->Sheets[0].get(), sheet);
    EXPECT_EQ(sheet->Name, "");
    EXPECT_EQ(sheet->TabIndex, 0);
    EXPECT_TRUE(sheet->Images.empty());

    clsWorkspaceImageConfiguration* image = sheet->AddImage();
    ASSERT_EQ(sheet->Images.size(), 1u);
    EXPECT_EQ(sheet->Images[0].Raw(), image);
    // The sheet's own hold is the single reference; the raw pointer AddImage returns adds none.
    EXPECT_EQ(image->RefCount(), 1);
    EXPECT_EQ(image->ImageId.GetText(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(image->ScreenId, 0);
    EXPECT_EQ(image->Left, 0);
    EXPECT_EQ(image->Top, 0);
    EXPECT_EQ(image->Width, 0);
    EXPECT_EQ(image->Height, 0);
    EXPECT_EQ(image->DocumentName, "");
    EXPECT_FALSE(image->Minimized);
    EXPECT_EQ(image->MinimizedX, 0);
    EXPECT_EQ(image->MinimizedY, 0);
    EXPECT_EQ(image->Information, "");
    EXPECT_EQ(image->Zoom, 1.0);
    EXPECT_EQ(image->Scale2, 1.0);
    EXPECT_EQ(image->Scale3, 1.0);
    EXPECT_EQ(image->DataNormalColor, 0);
    EXPECT_EQ(image->DataBackgroundColor, 0);
    EXPECT_EQ(image->ScreenForegroundColor, 0);
    EXPECT_EQ(image->ScreenBackgroundColor, 0);
    EXPECT_EQ(image->Version, 0);
    // A new image already has a stream of size 0, so an empty view state is not a null one.
    ASSERT_NE(image->ViewState, nullptr);
    EXPECT_EQ(image->ViewState->GetSize(), 0);
}

TEST(WorkspaceRecordsTest, DestroyingTheConfigurationReleasesTheSheetsHoldOnTheirImages) {
    KQRef_Ptr<clsWorkspaceImageConfiguration> kept;
    {
        KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Mine"));
        kept = configuration->AddSheet()->AddImage();
        // One reference is the sheet's, the other was added by assigning the raw pointer to kept.
        EXPECT_EQ(kept->RefCount(), 2);
    }
    EXPECT_EQ(kept->RefCount(), 1);
}

TEST(WorkspaceRecordsTest, RemoveImagesTakesARangeAndRefusesOneOutsideTheArray) {
    clsWorkspaceSheetConfiguration sheet;
    for (int i = 0; i < 4; ++i)
        sheet.AddImage()->ScreenId = i;
    // The arguments are a start index and a count: of ids 0, 1, 2, 3 this removes 1 and 2.
    sheet.RemoveImages(1, 2);
    ASSERT_EQ(sheet.Images.size(), 2u);
    EXPECT_EQ(sheet.Images[0]->ScreenId, 0);
    EXPECT_EQ(sheet.Images[1]->ScreenId, 3);

    // Index 1 exists, but 1 + 2 passes the size of 2; the range is refused whole, not clipped.
    EXPECT_THROW(sheet.RemoveImages(1, 2), ValueException);
    EXPECT_THROW(sheet.RemoveImages(-1, 1), ValueException);
    EXPECT_THROW(sheet.RemoveImages(0, -1), ValueException);
    EXPECT_EQ(sheet.Images.size(), 2u);
    // A start equal to the size is accepted when the count is 0.
    sheet.RemoveImages(2, 0);
    EXPECT_EQ(sheet.Images.size(), 2u);
}

TEST(WorkspaceRecordsTest, SetViewStateReplacesTheStream) {
    clsWorkspaceImageConfiguration image;
    auto stream = std::make_unique<BufferStream>(0, true);
    stream->Write("abc", 3);
    // Taken before the move empties the unique_ptr, to show below that the same stream object is
    // kept, not a copy.
    KQStream* given = stream.get();
    image.SetViewState(std::move(stream));
    EXPECT_EQ(image.ViewState.get(), given);
    EXPECT_EQ(image.ViewState->GetSize(), 3);

    // Null resets the view state to an empty stream, so ViewState stays non-null.
    image.SetViewState(nullptr);
    ASSERT_NE(image.ViewState, nullptr);
    EXPECT_EQ(image.ViewState->GetSize(), 0);
}

} // namespace
} // namespace TheTovrik
