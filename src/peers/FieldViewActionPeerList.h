#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace TheTovrik {

class BaseField;
class FieldFlags;
class FieldIOPeerList;
class FieldList;
class KQInterface;
class StringMapping;

// The view actions of one image: chains of elements declared in the image's interface that let
// field values show, hide, move, format or set other fields of the same image without asking the
// server. Built once per field list; executes every chain root once while building. The list
// keeps a private copy of the interface for the design layout and for the values of elements
// that have no field. GUI thread only.
class FieldViewActionPeerList {
public:
    // Interface properties of the elements.
    static constexpr int32_t kPropLeft = 1;
    static constexpr int32_t kPropTop = 2;
    static constexpr int32_t kPropWidth = 3;
    static constexpr int32_t kPropHeight = 4;
    static constexpr int32_t kPropValueInteger = 22;
    static constexpr int32_t kPropGroup1 = 25;
    static constexpr int32_t kPropActionType = 28;
    static constexpr int32_t kPropActionLink = 29;
    static constexpr int32_t kPropActionChain = 30;
    static constexpr int32_t kPropActionGlobal = 31;
    static constexpr int32_t kPropActionIdLower = 32;
    static constexpr int32_t kPropActionIdUpper = 33;
    static constexpr int32_t kPropActionGroup1 = 34;
    static constexpr int32_t kPropActionOffset = 37;
    static constexpr int32_t kPropActionModulo = 38;
    static constexpr int32_t kPropActionDivider = 39;
    static constexpr int32_t kPropActionData1 = 40;
    // Painted behind the fields of an image whose actions could not be built.
    static constexpr int32_t kColorViewActionInitFailed = 39;

    struct ActionInfo {
        int32_t kind = 0;
        int32_t sourceId = 0;
        int32_t root = -1;
        int32_t next = -1;
        int32_t linkId = -1;
        int32_t global = 0;
        int32_t idLower = -1;
        int32_t idUpper = -1;
        int32_t groupFilter[3] = {-1, -1, -1};
        int32_t offset = 0;
        int32_t modulo = 100;
        int32_t divider = 1;
        int32_t data[3] = {-1, -1, -1};
        int32_t chainId = -1;
        int32_t lastValue = 0;
        int32_t runState = 0;
        int32_t sectionMask = 0;
        // Not owned; null when the list has no field with the source id.
        BaseField* sourceField = nullptr;
    };

    // A null interface gives a list without actions.
    FieldViewActionPeerList(const KQInterface* iface, FieldList* list);
    FieldViewActionPeerList(const FieldViewActionPeerList&) = delete;
    FieldViewActionPeerList& operator=(const FieldViewActionPeerList&) = delete;
    ~FieldViewActionPeerList();

    // Runs the chain of the field's action; false when there is none, or when a server-owned root
    // was left to the server. True means the event was handled here.
    bool FireActions(int32_t sourceFieldId, bool restrictGlobal);
    // Executes the roots whose value changed since their last execution; the layout-changed flag.
    bool UpdateAll(bool restrictGlobal);
    // Keeps loads through the peers from overwriting what the actions control.
    void MaskActionProperties(FieldIOPeerList* peers) const;
    // Lets a following store write only the values and states of the locally owned roots.
    void SelectSourcePeers(FieldIOPeerList* peers) const;
    bool HasLayoutChanged() const { return layoutChanged_; }

    // Index of the first action of the source id, -1 if none.
    int FindActionBySource(int32_t id) const;
    int GetActionCount() const { return static_cast<int>(actions_.size()); }
    const ActionInfo& GetActionAt(int index) const { return actions_[static_cast<size_t>(index)]; }

private:
    struct Geometry {
        int pos = 0;
        int end = 0;
        int cpos = 0;
        int cend = 0;
    };
    struct SectionLayout {
        bool horizontal = false;
        int bandLow = 0;
        int bandHigh = 0;
        int limit = 0;
        int defaultShift = 0;
    };

    void Build();
    bool FollowChain(int32_t start, int32_t kind);
    bool ReadActionInfo(int32_t id, ActionInfo& info) const;
    void MarkBuildFailure();
    void ResolveRoots();

    bool IsRoot(int i) const { return actions_[static_cast<size_t>(i)].next == -1; }
    bool IsTargetInRange(int r, int32_t t) const;
    int32_t GetTargetIndex(int r, int32_t t) const;
    int32_t GetRootValue(int i) const;
    void SetRootValue(int r, int32_t value);
    int32_t GetSourceValue(int i, bool probe) const;
    int32_t GetNextValue(const BaseField& field) const;
    int32_t CombineValue(int32_t base, int i, int32_t c) const;
    int32_t NormalizeValue(int r, int32_t w) const;
    bool ComputeRootValue(int i, bool probe);
    int ClampListIndex(int row0, int i, int32_t c) const;
    bool TestCondition(int r, int32_t t, const BaseField& target, int32_t v) const;
    bool AllConditionsHold(int r, int32_t t, const BaseField& target) const;
    void ExecuteAction(int r);
    void SwitchFields(int r, int32_t v);
    void MoveGroup(int r, int j, bool show);
    void UpdateSources(int r);
    bool MarkPending(int i);
    bool RunChain(int i, bool restrictGlobal);
    bool StepAction(int i, bool restrictGlobal);
    void SetListRow(int from, int to);

    SectionLayout GetSectionLayout(int r) const;
    Geometry GetDesignGeometry(int32_t id, const SectionLayout& layout) const;
    // Whether the field of this design geometry follows or straddles a section change whose
    // reference element is refId.
    void TestSection(const SectionLayout& layout, int32_t refId, const Geometry& g, bool& moved,
                     bool& stretched) const;
    int32_t SectionReferenceId(int r, int j) const;

    StringMapping* GetMapping(const BaseField& field) const;
    static bool IsListType(const BaseField& field);
    static bool IsButton(const BaseField& field);

    std::vector<ActionInfo> actions_;
    FieldList* list_;
    std::unique_ptr<KQInterface> interface_;
    bool layoutChanged_ = false;
};

} // namespace TheTovrik
