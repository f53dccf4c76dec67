/*
 * Maps a workspace configuration to numbered interface elements and back. To save, Write fills the
 * interface and Store then serializes it and passes the bytes to the links. To load, Load parses
 * the stream into the same interface, copies header, shared images and tabs into the
 * configuration, and lets the links apply it. Both directions rely on the same element and
 * property numbers, so changing a number here leaves stored workspaces unreadable. The id does not
 * come from loaded data; it stays as constructed until SetId is called.
 */
#include "app/PersistentWorkspace.h"

#include "app/PersistentWorkspaceLinks.h"
#include "app/clsWorkspaceConfiguration.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"
#include "util/Logger.h"
#include "util/NetworkStream.h"
#include "util/SystemClock.h"

#include <limits>
#include <vector>

namespace TheTovrik {

namespace {

// Element 0: the workspace header.
constexpr int32_t kHeaderElement = 0;
// Property numbers have meaning only within their kind of element: 8000 holds a GUID in the
// header, in a shared entry and in an image, while 2000 is the default zoom here but an image's
// own zoom further down.
constexpr int32_t kWorkspaceGuid = 8000;
constexpr int32_t kZoomDefault = 2000;
constexpr int32_t kZoomMax = 2001;
constexpr int32_t kZoomMin = 2002;
constexpr int32_t kSavedOn = 4000;
constexpr int32_t kActiveTab = 9;

// Shared-image entries of older data.
constexpr int32_t kFirstSharedImageElement = 1;
constexpr int32_t kSharedImageGuid = 8000;
constexpr int32_t kSharedImageKey = 7;
constexpr int32_t kSharedImageData = 10000;

// A tab's element.
constexpr int32_t kSheetName = 8001;
constexpr int32_t kTabIndex = 9;

// An image's element.
constexpr int32_t kImageSharedKey = 7;
constexpr int32_t kImageVersion = 10;
constexpr int32_t kImageScreenId = 8;
constexpr int32_t kImageLeft = 0;
constexpr int32_t kImageTop = 1;
constexpr int32_t kImageZoom = 2000;
constexpr int32_t kImageScale2 = 2001;
constexpr int32_t kImageScale3 = 2002;
constexpr int32_t kImageDataNormalColor = 2;
constexpr int32_t kImageDataBackgroundColor = 3;
constexpr int32_t kImageScreenForegroundColor = 4;
constexpr int32_t kImageScreenBackgroundColor = 5;
constexpr int32_t kImageInformation = 8003;
constexpr int32_t kImageWidth = 11;
constexpr int32_t kImageHeight = 12;
constexpr int32_t kImageDocumentName = 8002;
constexpr int32_t kImageMinimized = 13;
constexpr int32_t kImageMinimizedX = 14;
constexpr int32_t kImageMinimizedY = 15;
constexpr int32_t kImageGuid = 8000;
constexpr int32_t kImageViewState = 10000;

// WriteImage stores this key for each image, and ReadImage takes it as no reference. A shared
// entry whose key stayed at 0 therefore cannot be reached from an image.
constexpr int32_t kNoSharedImage = 0;
constexpr const char* kCorruptDataMessage = "load workspace data appears to be corrupt.";

// Tab 0 gets element 1000 and tab 2 gets 3000. The product is 64 bits wide so that Write can
// compare it with the 32-bit limit before narrowing it.
constexpr int64_t SheetElement(size_t tab) {
    return int64_t{PersistentWorkspace::kSheetElementStep} * (static_cast<int64_t>(tab) + 1);
}

// Length 0 gives an empty stream, not a null one, and data may then be null. The stream is rewound
// so that its next reader starts at the first byte.
std::unique_ptr<KQStream> CopyIntoStream(const void* data, int32_t length) {
    auto stream = std::make_unique<BufferStream>(0, true);
    if (length > 0)
        stream->Write(data, length);
    stream->Seek(0);
    return stream;
}

// The whole content of a stream whatever its position, which is kept.
std::vector<uint8_t> WholeContent(KQStream& stream) {
    std::vector<uint8_t> bytes;
    // All three abilities are needed to size the buffer and put the position back afterwards; a
    // stream lacking one is left untouched and counts as empty.
    if (!stream.CanSeek() || !stream.CanTell() || !stream.CanGetSize())
        return bytes;
    const int32_t position = stream.Tell();
    bytes.resize(static_cast<size_t>(stream.GetSize()));
    stream.Seek(0);
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(position);
    return bytes;
}

} // namespace

// Orders by the GUID's value. Two entries with equal GUIDs are one key to the map, so a shared
// image is held once.
bool PersistentWorkspace::GuidLess::operator()(const GuidString& a, const GuidString& b) const {
    return platform::UuidCompare(a.GetGuid(), b.GetGuid()) < 0;
}

PersistentWorkspace::PersistentWorkspace(PersistentWorkspaceLinks& links) : links_(links) {}

PersistentWorkspace::~PersistentWorkspace() = default;

void PersistentWorkspace::Write(const clsWorkspaceConfiguration& configuration) {
    // Elements left from earlier content would otherwise be stored too; an old element 2000, for
    // example, would come back as a second tab.
    interface_.Clear();
    WriteHeader(configuration);
    for (size_t tab = 0; tab < configuration.Sheets.size(); ++tab) {
        const int64_t element = SheetElement(tab);
        // Leaves room for a whole tab below the 32-bit limit of 2147483647. The last element
        // accepted is 2147482000, whose images end at 2147482999. ReadSheets stops at the same
        // bound.
        if (element > std::numeric_limits<int32_t>::max() - kSheetElementStep)
            break;
        WriteSheet(static_cast<int32_t>(element), *configuration.Sheets[tab]);
    }
}

void PersistentWorkspace::WriteHeader(const clsWorkspaceConfiguration& configuration) {
    interface_.AddField(kHeaderElement);
    interface_.SetString(kHeaderElement, kWorkspaceGuid, id_.GetText().c_str());
    interface_.SetDouble(kHeaderElement, kZoomDefault, configuration.ZoomDefault);
    interface_.SetDouble(kHeaderElement, kZoomMax, configuration.ZoomMax);
    interface_.SetDouble(kHeaderElement, kZoomMin, configuration.ZoomMin);
    // ReadHeader does not read this date back, so it has no influence on a loaded configuration.
    interface_.SetDate(kHeaderElement, kSavedOn, SystemClock::Today(true));
    interface_.SetInt(kHeaderElement, kActiveTab, configuration.ActiveTab);
}

void PersistentWorkspace::WriteSheet(int32_t element, const clsWorkspaceSheetConfiguration& sheet) {
    interface_.AddField(element);
    interface_.SetString(element, kSheetName, sheet.Name.c_str());
    // The tab's index is a value of its own; the element number follows only the position in
    // Sheets, and the two may differ.
    interface_.SetInt(element, kTabIndex, sheet.TabIndex);
    // More images would take the element numbers of the next tab and corrupt it.
    size_t count = sheet.Images.size();
    // With 1000 images in tab 0, the last would land on element 2000, which belongs to tab 1.
    if (count > static_cast<size_t>(kMaxImagesPerSheet)) {
        KQ_LOG(LogId::Error, "Workspace tab \"" + sheet.Name + "\" has " + std::to_string(count) +
                                 " images; only the first " + std::to_string(kMaxImagesPerSheet) +
                                 " are saved.");
        count = kMaxImagesPerSheet;
    }
    // Image numbers start right after the tab's element and have no gaps, because reading stops at
    // the first missing one. The first image of tab 1 is element 2001.
    for (size_t i = 0; i < count; ++i)
        WriteImage(element + static_cast<int32_t>(i) + 1, *sheet.Images[i]);
}

void PersistentWorkspace::WriteImage(int32_t element, const clsWorkspaceImageConfiguration& image) {
    interface_.AddField(element);
    interface_.SetInt(element, kImageSharedKey, kNoSharedImage);
    interface_.SetInt(element, kImageVersion, image.Version);
    interface_.SetInt(element, kImageScreenId, image.ScreenId);
    interface_.SetInt(element, kImageLeft, image.Left);
    interface_.SetInt(element, kImageTop, image.Top);
    interface_.SetDouble(element, kImageZoom, image.Zoom);
    interface_.SetDouble(element, kImageScale2, image.Scale2);
    interface_.SetDouble(element, kImageScale3, image.Scale3);
    interface_.SetInt(element, kImageDataNormalColor, image.DataNormalColor);
    interface_.SetInt(element, kImageDataBackgroundColor, image.DataBackgroundColor);
    interface_.SetInt(element, kImageScreenForegroundColor, image.ScreenForegroundColor);
    interface_.SetInt(element, kImageScreenBackgroundColor, image.ScreenBackgroundColor);
    interface_.SetString(element, kImageInformation, image.Information.c_str());
    // The size is left out only when both sides are 0. A width of 0 with a height of 300 is still
    // written as a pair, since ReadImage looks for the height only after finding a width.
    if (image.Width != 0 || image.Height != 0) {
        interface_.SetInt(element, kImageWidth, image.Width);
        interface_.SetInt(element, kImageHeight, image.Height);
    }
    if (!image.DocumentName.empty())
        interface_.SetString(element, kImageDocumentName, image.DocumentName.c_str());
    // The minimized position is stored just for minimized images; ReadImage uses the presence of
    // the flag to decide whether to look for it.
    if (image.Minimized) {
        interface_.SetInt(element, kImageMinimized, 1);
        interface_.SetInt(element, kImageMinimizedX, image.MinimizedX);
        interface_.SetInt(element, kImageMinimizedY, image.MinimizedY);
    }
    interface_.SetString(element, kImageGuid, image.ImageId.GetText().c_str());
    std::vector<uint8_t> viewState;
    // An unreadable view state costs only that state: the image keeps its other properties and the
    // rest of the workspace is still saved. The image must hold a view-state stream at this point.
    try {
        viewState = WholeContent(*image.ViewState);
    } catch (const KQException&) {
        KQ_LOG(LogId::Error, "The view state of screen " + std::to_string(image.ScreenId) +
                                 " cannot be read; it is saved empty.");
        viewState.clear();
    }
    interface_.SetBinary(element, kImageViewState, viewState.data(), static_cast<int32_t>(viewState.size()));
}

bool PersistentWorkspace::Store(clsWorkspaceConfiguration& configuration) {
    // The id is stamped again because SetId may have been called after Write. The tabs are not
    // refreshed here, so Write has to come first.
    interface_.AddField(kHeaderElement);
    interface_.SetString(kHeaderElement, kWorkspaceGuid, id_.GetText().c_str());
    auto data = std::make_unique<NetworkStream>();
    if (!interface_.SaveToStream(data.get()))
        return false;
    // Saving leaves the position behind the written bytes; the chain is handed the stream at its
    // start, together with its ownership.
    data->Seek(0);
    return links_.ExecuteSaveChain(configuration, id_, std::move(data));
}

bool PersistentWorkspace::Load(clsWorkspaceConfiguration& configuration, KQStream& stream) {
    // Cleared so that an earlier failure does not linger. When the links refuse the configuration,
    // Load also returns false but the error text stays empty, which tells that case from corrupt
    // data.
    errorText_ = 0;
    if (!ReadInterface(stream)) {
        errorText_ = kCorruptDataText;
        return false;
    }
    ReadHeader(configuration);
    // Must come before the tabs: images of older data look up their GUID and view state among
    // these entries.
    ReadSharedImages();
    ReadSheets(configuration);
    return links_.ApplyConfiguration(configuration);
}

std::string PersistentWorkspace::GetErrorText() const {
    return errorText_ == kCorruptDataText ? kCorruptDataMessage : "";
}

bool PersistentWorkspace::ReadInterface(KQStream& stream) {
    try {
        // A stream that cannot seek is read from where it stands.
        const bool seekable = stream.CanSeek() && stream.CanTell();
        const int32_t position = seekable ? stream.Tell() : 0;
        if (seekable)
            stream.Seek(0);
        const bool loaded = interface_.LoadFromStream(&stream);
        if (seekable)
            stream.Seek(position);
        return loaded;
    } catch (const KQException&) {
        // Drops whatever was loaded before the exception, so the interface does not keep half a
        // workspace.
        interface_.Clear();
        return false;
    }
}

void PersistentWorkspace::ReadHeader(clsWorkspaceConfiguration& configuration) {
    // A missing header is no error; the configuration keeps its values and the tabs are still
    // read.
    if (!interface_.HasField(kHeaderElement))
        return;
    interface_.GetDouble(kHeaderElement, kZoomDefault, &configuration.ZoomDefault);
    interface_.GetDouble(kHeaderElement, kZoomMax, &configuration.ZoomMax);
    interface_.GetDouble(kHeaderElement, kZoomMin, &configuration.ZoomMin);
    interface_.GetInt(kHeaderElement, kActiveTab, &configuration.ActiveTab);
}

void PersistentWorkspace::ReadSharedImages() {
    // The entries must be numbered without gaps, as the first missing element ends the scan. An
    // entry without a GUID is passed over but does not end it.
    for (int32_t element = kFirstSharedImageElement; interface_.HasField(element); ++element) {
        const char* guidText = nullptr;
        if (!interface_.GetString(element, kSharedImageGuid, &guidText))
            continue;
        SharedImage entry;
        entry.Guid.SetFromString(guidText);
        interface_.GetInt(element, kSharedImageKey, &entry.Key);
        const void* data = nullptr;
        int32_t length = 0;
        if (interface_.GetBinary(element, kSharedImageData, &data, &length))
            entry.Data = CopyIntoStream(data, length);
        // The key is copied out first because the entry it came from is moved in the same call.
        // For a repeated GUID the later entry replaces the earlier one.
        GuidString guid = entry.Guid;
        sharedImages_.insert_or_assign(guid, std::move(entry));
    }
}

void PersistentWorkspace::ReadSheets(clsWorkspaceConfiguration& configuration) {
    // Tabs end at the first gap: with elements 1000 and 3000 but no 2000, one tab is read. The
    // 64-bit counter can step past the last tab without overflowing.
    for (int64_t base = kSheetElementStep; base <= std::numeric_limits<int32_t>::max() - kSheetElementStep &&
                                           interface_.HasField(static_cast<int32_t>(base));
         base += kSheetElementStep) {
        const auto sheetElement = static_cast<int32_t>(base);
        clsWorkspaceSheetConfiguration* sheet = configuration.AddSheet();
        sheet->Name = GetStringOr(sheetElement, kSheetName, sheet->Name);
        interface_.GetInt(sheetElement, kTabIndex, &sheet->TabIndex);
        // The next tab's element ends this tab's images even in damaged data.
        for (int32_t element = sheetElement + 1;
             element <= sheetElement + kMaxImagesPerSheet && interface_.HasField(element); ++element) {
            // The image is added before its GUID is known, so a duplicate can be recognized only
            // after reading and is then taken out again.
            ReadImage(element, *sheet->AddImage());
            const GuidString& added = sheet->Images.back()->ImageId;
            // Windows without a server image all carry the zero GUID and are all kept.
            if (added == GuidString(0))
                continue;
            // Compares with the earlier images of this tab only; the first of two equal GUIDs
            // stays, and the same image may still appear on another tab.
            for (size_t i = 0; i + 1 < sheet->Images.size(); ++i) {
                if (sheet->Images[i]->ImageId == added) {
                    // The reference added points into the image removed here and must not be used
                    // afterwards, hence the immediate break.
                    sheet->RemoveImages(static_cast<int32_t>(sheet->Images.size()) - 1, 1);
                    break;
                }
            }
        }
    }
}

void PersistentWorkspace::ReadImage(int32_t element, clsWorkspaceImageConfiguration& image) {
    const char* guidText = nullptr;
    int32_t sharedKey = kNoSharedImage;
    // The presence of a GUID decides the form: with one, the image carries its own view state;
    // without one, it may refer to a shared entry by key.
    if (interface_.GetString(element, kImageGuid, &guidText)) {
        image.ImageId.SetFromString(guidText);
        const void* data = nullptr;
        int32_t length = 0;
        if (interface_.GetBinary(element, kImageViewState, &data, &length))
            image.SetViewState(CopyIntoStream(data, length));
    } else if (interface_.GetInt(element, kImageSharedKey, &sharedKey) && sharedKey != kNoSharedImage) {
        // An unknown key is tolerated: the id and view state stay as they were, and the remaining
        // properties are read as usual.
        if (const SharedImage* shared = FindSharedImage(sharedKey)) {
            image.ImageId = shared->Guid;
            if (shared->Data) {
                // Each image gets its own copy, since several may refer to one entry. WholeContent
                // restores the position and the entry keeps its stream for the next image.
                std::vector<uint8_t> bytes = WholeContent(*shared->Data);
                image.SetViewState(CopyIntoStream(bytes.data(), static_cast<int32_t>(bytes.size())));
            }
            links_.MarkSharedImageUsed();
        }
    }
    interface_.GetInt(element, kImageScreenId, &image.ScreenId);
    interface_.GetInt(element, kImageLeft, &image.Left);
    interface_.GetInt(element, kImageTop, &image.Top);
    interface_.GetDouble(element, kImageZoom, &image.Zoom);
    interface_.GetDouble(element, kImageScale2, &image.Scale2);
    interface_.GetDouble(element, kImageScale3, &image.Scale3);
    interface_.GetInt(element, kImageDataNormalColor, &image.DataNormalColor);
    interface_.GetInt(element, kImageDataBackgroundColor, &image.DataBackgroundColor);
    interface_.GetInt(element, kImageScreenForegroundColor, &image.ScreenForegroundColor);
    interface_.GetInt(element, kImageScreenBackgroundColor, &image.ScreenBackgroundColor);
    if (interface_.GetInt(element, kImageWidth, &image.Width))
        interface_.GetInt(element, kImageHeight, &image.Height);
    image.DocumentName = GetStringOr(element, kImageDocumentName, image.DocumentName);
    int32_t minimized = 0;
    if (interface_.GetInt(element, kImageMinimized, &minimized)) {
        image.Minimized = minimized != 0;
        interface_.GetInt(element, kImageMinimizedX, &image.MinimizedX);
        interface_.GetInt(element, kImageMinimizedY, &image.MinimizedY);
    }
    image.Information = GetStringOr(element, kImageInformation, image.Information);
    interface_.GetInt(element, kImageVersion, &image.Version);
}

// The map is ordered by GUID, so a key needs a linear search; if two entries have the same key,
// the one with the lower GUID is found. The pointer leads into sharedImages_ and lasts only as
// long as that entry.
const PersistentWorkspace::SharedImage* PersistentWorkspace::FindSharedImage(int32_t key) const {
    for (const auto& [guid, entry] : sharedImages_) {
        if (entry.Key == key)
            return &entry;
    }
    return nullptr;
}

// Callers pass the field's present value as the fallback, so a missing property leaves the field
// unchanged.
std::string PersistentWorkspace::GetStringOr(int32_t element, int32_t property, std::string fallback) const {
    const char* text = nullptr;
    return interface_.GetString(element, property, &text) ? std::string(text) : std::move(fallback);
}

} // namespace TheTovrik
