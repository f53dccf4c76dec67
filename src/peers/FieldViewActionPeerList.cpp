/*
 * Lets some fields of a screen control others: an element with an action type takes a value from
 * its source field and shows, moves, formats or sets a range of target fields. Elements linked to
 * one another form a chain whose last one, the root, holds the value and the target filter; the
 * others only feed it. Construction reads the chains, resolves the roots and runs each root once.
 * After that FireActions combines a source into its root and executes the root, while UpdateAll
 * follows changed root values. Both rely on lastValue, the value a root last applied.
 */
#include "peers/FieldViewActionPeerList.h"

#include "fields/BaseField.h"
#include "fields/ButtonField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "peers/FieldIOPeer.h"
#include "peers/FieldIOPeerList.h"
#include "peers/ViewActionKind.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// Within one run a step goes from idle to pending to done and never back, so a step is run at most
// once and chains that lead back to themselves end.
constexpr int32_t kRunIdle = 0;
constexpr int32_t kRunPending = 1;
constexpr int32_t kRunDone = 2;

// Source modes of a linked element.
constexpr int32_t kModeFieldValue = 0;
// The constant is the element's data[2]; the field's own value is not read.
constexpr int32_t kModeConstant = 1;
// Reads the field like the first mode, but UpdateSources skips the element, so the root's value is
// never written back to it.
constexpr int32_t kModeFieldValueNoReflect = 2;

// Relies on the show and hide kinds being numbered without a gap; another kind numbered between
// these two would be taken for one of them.
bool IsShowHideKind(int32_t kind) {
    return kind >= VAK_SIZESTEPPER && kind <= VAK_PAGESHOWHIDE;
}

// Wrapping arithmetic: a sum of interface values must not be undefined behaviour.
int32_t WrapAdd(int64_t a, int64_t b) {
    // The sum is formed in 64 bits and then cut to 32, so 2147483647 plus 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a + b));
}

} // namespace

// Works on its own copy of the interface, so design positions and stored values stay available
// whatever happens to the caller's. The field list is not owned and must outlive this object. Its
// fields should already be in it, because Build looks them up and runs the root actions at once.
// With a null interface there are no elements and thus no actions.
FieldViewActionPeerList::FieldViewActionPeerList(const KQInterface* iface, FieldList* list)
    : list_(list), interface_(std::make_unique<KQInterface>(1, 0)) {
    if (iface)
        interface_->CopyFrom(*iface);
    Build();
}

// Defined here, where KQInterface is a complete type, as the owning pointer needs that to delete
// it.
FieldViewActionPeerList::~FieldViewActionPeerList() = default;

// Returns the first match as an index, or -1. The index loses its meaning once actions_ is
// cleared.
int FieldViewActionPeerList::FindActionBySource(int32_t id) const {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].sourceId == id)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- Build ----

void FieldViewActionPeerList::Build() {
    int32_t cursor = interface_->HasFields();
    while (cursor != 0) {
        const int32_t id = interface_->NextField(&cursor);
        if (id == 0)
            continue;
        // An element without the property reads as VAK_REMOVE, so ordinary fields are passed over.
        const int32_t kind = interface_->GetIntOr(id, kPropActionType, VAK_REMOVE);
        if (kind == VAK_REMOVE)
            continue;
        // One broken chain gives up all actions, including chains already read, so a screen never
        // runs with half of its actions.
        if (!FollowChain(id, kind)) {
            MarkBuildFailure();
            return;
        }
    }
    // Must precede the first execution, which needs each action's root index and cached field.
    ResolveRoots();
    for (int r = 0; r < GetActionCount(); ++r) {
        if (IsRoot(r))
            ExecuteAction(r);
    }
}

// Follows links from an element until a link of -1, adding the actions it has not met and setting
// next on each to the following one. Elements A and D may both link to B: the second walk finds B
// already stored and reuses its index. It fails when an element is missing, when kinds differ
// within the chain, or when a link leads back to an element already on this walk.
bool FieldViewActionPeerList::FollowChain(int32_t start, int32_t kind) {
    std::vector<int32_t> met;
    int32_t current = start;
    int previous = -1;
    while (current != -1) {
        int index = FindActionBySource(current);
        if (index < 0) {
            ActionInfo info;
            if (!ReadActionInfo(current, info) || info.kind != kind)
                return false;
            // Appending can move the vector's contents, so the walk keeps indices and no
            // references.
            actions_.push_back(info);
            index = GetActionCount() - 1;
        } else if (actions_[static_cast<size_t>(index)].kind != kind) {
            return false;
        }
        met.push_back(current);
        const int32_t link = actions_[static_cast<size_t>(index)].linkId;
        // The current id is already in the list, so an element linked to itself is refused too.
        // ResolveRoots depends on this check to finish its walk.
        if (std::find(met.begin(), met.end(), link) != met.end())
            return false;
        if (previous >= 0)
            actions_[static_cast<size_t>(previous)].next = index;
        previous = index;
        current = link;
    }
    return true;
}

bool FieldViewActionPeerList::ReadActionInfo(int32_t id, ActionInfo& info) const {
    if (!interface_->HasField(id))
        return false;
    const KQInterface& in = *interface_;
    info.sourceId = id;
    info.kind = in.GetIntOr(id, kPropActionType, VAK_REMOVE);
    info.linkId = in.GetIntOr(id, kPropActionLink, -1);
    // In a linked element data[0] is the source mode and data[1] the way to combine, so their
    // defaults depend on the kind. A root uses the same slots for limits, thresholds or layout and
    // keeps the defaults of ActionInfo. This has to come before the reads below, which fall back
    // on the present contents.
    if (info.linkId != -1) {
        switch (info.kind) {
        case VAK_SIZESTEPPER:
        case VAK_PAGESHOWHIDE:
            info.data[0] = 1;
            info.data[1] = 1;
            break;
        case VAK_SECTIONTOGGLE:
            info.data[0] = 1;
            info.data[1] = 3;
            break;
        default:
            info.data[0] = 0;
            info.data[1] = 0;
            break;
        }
    }
    info.global = in.GetIntOr(id, kPropActionGlobal, info.global);
    info.idLower = in.GetIntOr(id, kPropActionIdLower, info.idLower);
    info.idUpper = in.GetIntOr(id, kPropActionIdUpper, info.idUpper);
    // The three filters lie at consecutive property numbers, as do the three data slots read
    // further down.
    for (int k = 0; k < 3; ++k)
        info.groupFilter[k] = in.GetIntOr(id, kPropActionGroup1 + k, info.groupFilter[k]);
    info.offset = in.GetIntOr(id, kPropActionOffset, info.offset);
    info.modulo = in.GetIntOr(id, kPropActionModulo, info.modulo);
    info.divider = in.GetIntOr(id, kPropActionDivider, info.divider);
    for (int k = 0; k < 3; ++k)
        info.data[k] = in.GetIntOr(id, kPropActionData1 + k, info.data[k]);
    info.chainId = in.GetIntOr(id, kPropActionChain, info.chainId);
    return true;
}

// Leaves no action behind, so later calls find nothing to run, and colours the fields of all
// action elements, not only those of the broken chain, to make the failure visible on the screen.
void FieldViewActionPeerList::MarkBuildFailure() {
    actions_.clear();
    if (!list_)
        return;
    int32_t cursor = interface_->HasFields();
    while (cursor != 0) {
        const int32_t id = interface_->NextField(&cursor);
        if (interface_->GetIntOr(id, kPropActionType, VAK_REMOVE) == VAK_REMOVE)
            continue;
        if (BaseField* field = list_->FindField(id)) {
            field->SetBackColor(kColorViewActionInitFailed);
            field->SetTitleBackColor(kColorViewActionInitFailed);
        }
    }
}

// Works in two passes, because the section masks in the second need the target filter and layout
// of a known root.
void FieldViewActionPeerList::ResolveRoots() {
    for (int i = 0; i < GetActionCount(); ++i) {
        ActionInfo& action = actions_[static_cast<size_t>(i)];
        // Chains were checked for loops while building, so this walk ends.
        int root = i;
        while (!IsRoot(root))
            root = actions_[static_cast<size_t>(root)].next;
        action.root = root;
        // Null without a list or a matching field; the value then lives in the interface copy. The
        // pointer is cached, so the field has to stay alive as long as the actions are used.
        action.sourceField = list_ ? list_->FindField(action.sourceId) : nullptr;
    }
    for (int r = 0; r < GetActionCount(); ++r) {
        ActionInfo& action = actions_[static_cast<size_t>(r)];
        // Only a section root whose mask is still zero gets one derived from the reference fields
        // that exist.
        if (!IsRoot(r) || action.kind != VAK_SECTIONTOGGLE || action.sectionMask != 0)
            continue;
        // At most 32 sections fit the mask. With a modulo of 400, a divider of 100 and data[2] of
        // 1000 the ids tried are 1000, 1100, 1200 and 1300; if only 1000 and 1200 exist within the
        // filter, bits 0 and 2 are set and the mask is 5.
        for (int j = 0; j < 32 && int64_t{j} * action.divider < action.modulo; ++j) {
            const int32_t ref = SectionReferenceId(r, j);
            if (IsTargetInRange(r, ref) && list_ && list_->FindField(ref))
                action.sectionMask =
                    static_cast<int32_t>(static_cast<uint32_t>(action.sectionMask) | (1u << j));
        }
        // The design shows every section open, so starting from the full mask makes the first
        // execution close just those whose bit is off. With mask 5 and value 1, only section 2 is
        // collapsed.
        action.lastValue = action.sectionMask;
    }
}

// ---- Targets ----

bool FieldViewActionPeerList::IsTargetInRange(int r, int32_t t) const {
    // The id bounds are inclusive and -1 leaves a side open. The group filters are alternatives:
    // one that matches is enough.
    const ActionInfo& a = actions_[static_cast<size_t>(r)];
    // Without a modulus or a divisor there is no target index, so such an action has no targets.
    if (a.modulo == 0 || a.divider == 0)
        return false;
    if (a.idLower != -1 && t < a.idLower)
        return false;
    if (a.idUpper != -1 && t > a.idUpper)
        return false;
    bool anySet = false;
    for (int k = 0; k < 3; ++k) {
        const int32_t g = a.groupFilter[k];
        // A filter of -1 is switched off and does not count as set.
        if (g == -1)
            continue;
        anySet = true;
        int32_t group = 0;
        // A target without this group property cannot match this filter, though another filter may
        // still accept it.
        if (!interface_->GetInt(t, kPropGroup1 + k, &group))
            continue;
        // Zero is a wildcard on either side, but only when the target has the property at all.
        if (g == 0 || group == 0)
            return true;
        // A filter packs up to eight group numbers of four bits: 50 is hexadecimal 32 and accepts
        // groups 2 and 3. The unused zero digits match nothing, as group 0 was dealt with above.
        for (int d = 0; d < 8; ++d) {
            if (static_cast<int32_t>((static_cast<uint32_t>(g) >> (4 * d)) & 15u) == group)
                return true;
        }
    }
    // With no filter set the id bounds alone decide; with one set, coming here means that none
    // matched.
    return !anySet;
}

// Numbers a target by its id. With offset 1000, modulo 400 and divider 100, id 1203 gives 203 and
// then index 2, while id 1603 gives 203 again and the same index. Ids below the offset can give a
// negative index, since the remainder keeps the sign. The 64-bit arithmetic keeps the subtraction
// and division from overflowing.
int32_t FieldViewActionPeerList::GetTargetIndex(int r, int32_t t) const {
    const ActionInfo& a = actions_[static_cast<size_t>(r)];
    if (a.modulo == 0 || a.divider == 0)
        return -1;
    const int64_t index = ((int64_t{t} - a.offset) % a.modulo) / a.divider;
    return static_cast<int32_t>(index);
}

// ---- Values ----

int32_t FieldViewActionPeerList::GetRootValue(int i) const {
    // Accepts any action of a chain, not just its root, and goes to the root's value through the
    // stored index.
    const ActionInfo& root = actions_[static_cast<size_t>(actions_[static_cast<size_t>(i)].root)];
    if (root.sourceField)
        return root.sourceField->GetIntValue();
    return interface_->GetIntOr(root.sourceId, kPropValueInteger, 0);
}

// Expects the index of a root. It writes to the same place that GetRootValue reads: the field if
// there is one, otherwise the interface copy.
void FieldViewActionPeerList::SetRootValue(int r, int32_t value) {
    const ActionInfo& root = actions_[static_cast<size_t>(r)];
    if (root.sourceField)
        root.sourceField->SetIntValue(value);
    else
        interface_->SetInt(root.sourceId, kPropValueInteger, value);
}

// Gives what a linked element contributes. With probe set, a field is asked for the value it would
// have after its next step and not for its present one. A root contributes nothing, as its own
// value is already the base.
int32_t FieldViewActionPeerList::GetSourceValue(int i, bool probe) const {
    if (IsRoot(i))
        return 0;
    const ActionInfo& a = actions_[static_cast<size_t>(i)];
    switch (a.data[0]) {
    case kModeFieldValue:
    case kModeFieldValueNoReflect:
        if (!a.sourceField)
            return interface_->GetIntOr(a.sourceId, kPropValueInteger, 0);
        return probe ? GetNextValue(*a.sourceField) : a.sourceField->GetIntValue();
    case kModeConstant:
        return a.data[2];
    default:
        return 0;
    }
}

// Predicts a field's next value without changing it. For list values 10, 20 and 30, a present 20
// gives 30, while 30 or a value not in the list gives 10.
int32_t FieldViewActionPeerList::GetNextValue(const BaseField& field) const {
    const int32_t value = field.GetIntValue();
    switch (field.GetType()) {
    case FT_LIST:
    case FT_CYCLEBUTTON:
    case FT_SELECTBUTTON: {
        const StringMapping* mapping = GetMapping(field);
        if (!mapping)
            return value;
        // This type does not cycle; its format holds the number of the row that it selects.
        if (field.GetType() == FT_SELECTBUTTON)
            return mapping->GetValue(field.GetFormat());
        const int row = mapping->FindRowByValue(value);
        if (row < 0 || row >= mapping->GetRowCount() - 1)
            return mapping->GetValue(0);
        return mapping->GetValue(row + 1);
    }
    case FT_3DTOGGLEBUTTON:
    case FT_TOGGLEBUTTON:
        return value == 0 ? 1 : 0;
    default:
        return value;
    }
}

// Applies a linked element's operation to the root's value. Row operations never take effect here;
// ComputeRootValue handles them itself when they apply, and an unknown operation leaves the base
// as it is.
int32_t FieldViewActionPeerList::CombineValue(int32_t base, int i, int32_t c) const {
    if (IsRoot(i))
        return base;
    const ActionInfo& a = actions_[static_cast<size_t>(i)];
    switch (a.data[1]) {
    case VAO_SET:
        return c;
    case VAO_ADD:
        return WrapAdd(base, c);
    case VAO_TOGGLE:
        // Ignores the source value: the press alone flips the root.
        return base == 0 ? 1 : 0;
    case VAO_XOR:
        return base ^ c;
    case VAO_OR:
        return base | c;
    case VAO_ANDNOT:
        return base & ~c;
    case VAO_SETBITS:
        // Here the source value is only a switch and data[2] is the mask. Base 8 with mask 6
        // becomes 14 when the source is non-zero and stays 8 when it is zero.
        return c != 0 ? (base | a.data[2]) : (base & ~a.data[2]);
    default:
        return base;
    }
}

// Brings a new value into the range that the root's kind can use, before it is stored or compared.
int32_t FieldViewActionPeerList::NormalizeValue(int r, int32_t w) const {
    const ActionInfo& root = actions_[static_cast<size_t>(r)];
    switch (root.kind) {
    case VAK_SIZESTEPPER:
    case VAK_PAGESHOWHIDE:
        // Either limit is open at -1. With limits 1 and 4, 0 becomes 1 and 7 becomes 4.
        if (root.data[0] != -1 && w < root.data[0])
            w = root.data[0];
        if (root.data[1] != -1 && w > root.data[1])
            w = root.data[1];
        return w;
    case VAK_SECTIONTOGGLE:
        // Drops bits of sections that do not exist, so mask 5 turns 7 into 5.
        return w & root.sectionMask;
    case VAK_CONDITIONALSHOWHIDE:
    case VAK_SHOWHIDEFIELDS:
    case VAK_SETENABLED:
    case VAK_SWITCHFIELDS:
        // Without a setting in data[0] the value is a plain flag; otherwise it is kept whole, as
        // TestCondition compares it with a threshold for VAK_SHOWHIDEFIELDS.
        if (root.data[0] == -1)
            return w != 0 ? 1 : 0;
        return w;
    case VAK_SETJUSTIFICATION:
        return w < 0 ? -1 : (w > 0 ? 1 : 0);
    case VAK_SETSTATE:
        return (w < 0 || w > 3) ? 3 : w;
    default:
        return w;
    }
}

// Has two uses. With probe it changes nothing and tells whether firing this action would alter the
// root's value, which decides if a button is enabled. Without probe it stores the new value and
// tells whether the root has to be executed.
bool FieldViewActionPeerList::ComputeRootValue(int i, bool probe) {
    const ActionInfo& a = actions_[static_cast<size_t>(i)];
    const int r = a.root;
    BaseField* rootField = actions_[static_cast<size_t>(r)].sourceField;
    const int32_t cur = GetRootValue(i);
    int32_t base = (probe && rootField) ? GetNextValue(*rootField) : cur;
    const int32_t c = GetSourceValue(i, probe);
    if (!IsRoot(i) && (a.data[1] == VAO_SELECTROW || a.data[1] == VAO_MOVEROW)) {
        const StringMapping* mapping =
            (rootField && IsListType(*rootField)) ? GetMapping(*rootField) : nullptr;
        // A missing mapping or a value not in the list both give row -1.
        const int row0 = mapping ? mapping->FindRowByValue(rootField->GetIntValue()) : -1;
        const int row = ClampListIndex(row0, i, c);
        // No usable row, or the row already selected, means nothing to do, so the root is not
        // executed.
        if (row == -1 || row == row0 || !mapping)
            return false;
        const int32_t w = mapping->GetValue(row);
        const int32_t normalized = NormalizeValue(r, w);
        // The row's value is stored directly only if the root's kind accepts it unchanged;
        // otherwise the corrected value takes the common path below.
        if (normalized == w) {
            if (!probe)
                rootField->SetIntValue(w);
            return true;
        }
        base = normalized;
    } else {
        base = NormalizeValue(r, CombineValue(base, i, c));
    }
    if (probe)
        return base != cur;
    SetRootValue(r, base);
    // Compared with the last applied value, not with the one just read: when a root's own field is
    // fired, it already holds the new value and would always look unchanged.
    return base != actions_[static_cast<size_t>(r)].lastValue;
}

// Picks a row for selecting (c itself) or moving (c rows from row0). With 5 rows, moving 4 from
// row 3 gives 7, held at 4. Only an FT_LIST root supplies a row count.
int FieldViewActionPeerList::ClampListIndex(int row0, int i, int32_t c) const {
    const ActionInfo& a = actions_[static_cast<size_t>(i)];
    const BaseField* rootField = actions_[static_cast<size_t>(a.root)].sourceField;
    int n = 0;
    if (rootField && rootField->GetType() == FT_LIST) {
        if (const StringMapping* mapping = GetMapping(*rootField))
            n = mapping->GetRowCount();
    }
    int64_t row = a.data[1] == VAO_SELECTROW ? int64_t{c} : int64_t{row0} + c;
    // The lower limit comes first so that an empty list, where n is 0, still ends at -1, which
    // callers take as no row.
    if (row < 0)
        row = 0;
    if (row >= n)
        row = n - 1;
    return static_cast<int>(row);
}

// ---- Execution ----

bool FieldViewActionPeerList::TestCondition(int r, int32_t t, const BaseField& target, int32_t v) const {
    // A stepper value of 3 shows indices 0 to 2, a section value of 5 shows indices 0 and 2, and a
    // page value of 2 shows index 2 alone.
    const ActionInfo& a = actions_[static_cast<size_t>(r)];
    const int32_t x = GetTargetIndex(r, t);
    switch (a.kind) {
    case VAK_SIZESTEPPER:
        return x < v;
    case VAK_SECTIONTOGGLE: {
        // Indices repeat after 32, and a negative one hides the field instead of shifting by a
        // negative count.
        const int32_t bit = x % 32;
        return bit >= 0 && ((static_cast<uint32_t>(v) >> bit) & 1u) != 0;
    }
    case VAK_CONDITIONALSHOWHIDE:
        // A zero value hides only targets that are blank, so the outcome also depends on the
        // target's state.
        return v != 0 || target.GetState() != BaseField::kStateBlank;
    case VAK_SHOWHIDEFIELDS:
        return a.data[0] == -1 ? v != 0 : v > a.data[0];
    case VAK_PAGESHOWHIDE:
        return x == v;
    default:
        return false;
    }
}

// A field may be the target of several show or hide roots and is visible only if all agree. Root r
// is left out because its caller has already tested it. Roots without a source field have no say.
bool FieldViewActionPeerList::AllConditionsHold(int r, int32_t t, const BaseField& target) const {
    for (int k = 0; k < GetActionCount(); ++k) {
        const ActionInfo& other = actions_[static_cast<size_t>(k)];
        if (k == r || !IsRoot(k) || !other.sourceField || !IsShowHideKind(other.kind))
            continue;
        if (IsTargetInRange(k, t) && !TestCondition(k, t, target, other.sourceField->GetIntValue()))
            return false;
    }
    return true;
}

// Expects a root. Applies its value to the targets, then shifts the sections, then brings the
// sources into line, and records the value last.
void FieldViewActionPeerList::ExecuteAction(int r) {
    const int32_t kind = actions_[static_cast<size_t>(r)].kind;
    const int32_t v = GetRootValue(r);
    if (list_ && kind != VAK_NOACTION) {
        if (kind == VAK_SWITCHFIELDS) {
            SwitchFields(r, v);
        } else {
            for (int index = 0; index < list_->GetFieldCount(); ++index) {
                BaseField* field = list_->GetFieldAt(index);
                const int32_t t = field->GetId();
                if (!IsTargetInRange(r, t))
                    continue;
                switch (kind) {
                case VAK_SIZESTEPPER:
                case VAK_SECTIONTOGGLE:
                case VAK_CONDITIONALSHOWHIDE:
                case VAK_SHOWHIDEFIELDS:
                case VAK_PAGESHOWHIDE: {
                    const bool show = TestCondition(r, t, *field, v) && AllConditionsHold(r, t, *field);
                    // Remembers that some field's visibility changed, which UpdateAll reports to
                    // its caller.
                    if (field->SetVisible(show))
                        layoutChanged_ = true;
                    break;
                }
                case VAK_SETFORMAT:
                    field->SetFormat(v);
                    break;
                case VAK_SETENABLED:
                    field->SetEnabled(v != 0);
                    break;
                case VAK_SETJUSTIFICATION:
                    field->SetJustify(v);
                    break;
                case VAK_SETSTATE:
                    field->SetState(v);
                    break;
                case VAK_SETINTEGERVALUE: {
                    field->SetIntValue(v);
                    // The target may be the source of another root, which now has to react to the
                    // new value. Marking it makes the loop in RunChain pick it up; a mark made
                    // outside a run is cleared when the next run starts.
                    const int source = FindActionBySource(t);
                    if (source >= 0 && IsRoot(source))
                        MarkPending(source);
                    break;
                }
                default:
                    break;
                }
            }
        }
        if (kind == VAK_SECTIONTOGGLE) {
            // Only sections whose bit changed may move, since MoveGroup shifts from the present
            // position and a repeat would shift twice. Going from 5 to 1 gives 4, so section 2
            // closes. lastValue must therefore still hold the old value here.
            const uint32_t differing =
                static_cast<uint32_t>(actions_[static_cast<size_t>(r)].lastValue) ^ static_cast<uint32_t>(v);
            // Drawing is held back while many fields move one after another, and one repaint
            // follows if a bit changed.
            list_->SetRedraw(false);
            for (int b = 0; b < 32; ++b) {
                if ((differing >> b) & 1u)
                    MoveGroup(r, b, ((static_cast<uint32_t>(v) >> b) & 1u) != 0);
            }
            list_->SetRedraw(true);
            if (differing != 0)
                list_->InvalidateRect(nullptr);
        }
    }
    UpdateSources(r);
    // Stores the value that was applied, even if a setter above has altered the root since;
    // UpdateAll then notices the difference.
    actions_[static_cast<size_t>(r)].lastValue = v;
}

// Puts each target and its partner, the field whose id is data[0] higher, into the order that v
// asks for: target first when v is 0, partner first otherwise. A missing partner, or a distance of
// 0, skips the target.
void FieldViewActionPeerList::SwitchFields(int r, int32_t v) {
    const ActionInfo& a = actions_[static_cast<size_t>(r)];
    const bool byLeft = a.data[1] == -1 || a.data[1] == 0;
    bool decided = false;
    bool exchange = false;
    for (int index = 0; index < list_->GetFieldCount(); ++index) {
        BaseField* target = list_->GetFieldAt(index);
        const int32_t t = target->GetId();
        if (!IsTargetInRange(r, t))
            continue;
        BaseField* partner = list_->FindField(WrapAdd(t, a.data[0]));
        if (!partner || partner == target)
            continue;
        // The first target that has a partner decides for the whole execution.
        if (!decided) {
            const platform::RECT& tr = target->GetRect();
            const platform::RECT& pr = partner->GetRect();
            // With the target at left 10 and its partner at 200 the target is before, so v of 1
            // swaps them. Run again with v of 1, the target is no longer before and nothing moves,
            // so repeating is harmless.
            const bool before = byLeft ? tr.left <= pr.left : tr.top <= pr.top;
            exchange = before != (v == 0);
            decided = true;
        }
        if (!exchange)
            continue;
        // Kept aside because the target's position is overwritten before the partner is placed.
        const int targetLeft = target->GetLeft();
        const int targetTop = target->GetTop();
        target->SetTop(partner->GetTop());
        target->SetLeft(partner->GetLeft());
        partner->SetTop(targetTop);
        partner->SetLeft(targetLeft);
    }
}

// Unpacks decimal digit groups. A data[0] of 100500300 means horizontal, with a band from 50 to
// 300; a data[1] of 4000120 means limit 400 and default shift 120. A zero band end or limit
// becomes 9999, the largest number that four digits hold.
FieldViewActionPeerList::SectionLayout FieldViewActionPeerList::GetSectionLayout(int r) const {
    const ActionInfo& a = actions_[static_cast<size_t>(r)];
    SectionLayout layout;
    layout.horizontal = a.data[0] / 100000000 != 0;
    layout.bandLow = (a.data[0] / 10000) % 10000;
    layout.bandHigh = a.data[0] % 10000;
    if (layout.bandHigh == 0)
        layout.bandHigh = 9999;
    layout.limit = a.data[1] / 10000;
    if (layout.limit == 0)
        layout.limit = 9999;
    layout.defaultShift = a.data[1] % 10000;
    return layout;
}

// Reads the designed position from the interface copy, not the present one, so earlier shifts do
// not change which fields a section affects. The pair pos and end runs along the direction of
// movement, cpos and cend across it. With left 10, top 20, width 100 and height 30, a vertical
// layout gives pos 20, end 50, cpos 10 and cend 110.
FieldViewActionPeerList::Geometry
FieldViewActionPeerList::GetDesignGeometry(int32_t id, const SectionLayout& layout) const {
    const int left = interface_->GetIntOr(id, kPropLeft, 0);
    const int top = interface_->GetIntOr(id, kPropTop, 0);
    const int width = interface_->GetIntOr(id, kPropWidth, 0);
    const int height = interface_->GetIntOr(id, kPropHeight, 0);
    Geometry g;
    if (layout.horizontal) {
        g = {left, WrapAdd(left, width), top, WrapAdd(top, height)};
    } else {
        g = {top, WrapAdd(top, height), left, WrapAdd(left, width)};
    }
    return g;
}

// Gives the id of the element that stands for section j and marks where it lies; it may not exist.
int32_t FieldViewActionPeerList::SectionReferenceId(int r, int j) const {
    const ActionInfo& a = actions_[static_cast<size_t>(r)];
    return WrapAdd(int64_t{j} * a.divider, a.data[2]);
}

void FieldViewActionPeerList::TestSection(const SectionLayout& layout, int32_t refId, const Geometry& g,
                                          bool& moved, bool& stretched) const {
    // A field belongs to the band only if it fits entirely within it across the direction of
    // movement.
    const bool inBand = g.cpos >= layout.bandLow && g.cend <= layout.bandHigh;
    // Beyond the limit a field moves whether or not it is in the band.
    moved = g.pos > layout.limit;
    stretched = false;
    const bool hasReference = interface_->HasField(refId);
    int centre = 0;
    if (hasReference) {
        const Geometry ref = GetDesignGeometry(refId, layout);
        // In the band the middle of the reference is the dividing point. With a reference from 100
        // to 140 it is 120: a field starting at 130 moves, one from 50 to 200 is stretched, and
        // one from 50 to 110 stays.
        centre = static_cast<int>(ref.pos + (int64_t{ref.end} - ref.pos) / 2);
        if (inBand && g.pos > centre)
            moved = true;
    }
    // Moving excludes stretching, so at most one of the two results is true.
    if (moved)
        return;
    if (inBand)
        stretched = hasReference && g.pos < centre && centre < g.end;
    else
        stretched = g.pos < layout.limit && layout.limit < g.end;
}

// Opens or closes section j by shifting what lies behind it. The reference element supplies the
// distance, or the layout's default does; without that element the section does not move anything.
// Closing uses the negative distance, so a field moved from 300 to 240 by 60 returns to 300 on
// opening.
void FieldViewActionPeerList::MoveGroup(int r, int j, bool show) {
    const SectionLayout layout = GetSectionLayout(r);
    const int32_t refId = SectionReferenceId(r, j);
    if (!interface_->HasField(refId))
        return;
    // Wide enough for any shift of any edge; the field's setter holds the result in its range.
    int64_t shift = interface_->GetIntOr(refId, kPropActionData1, layout.defaultShift);
    if (shift == 0)
        return;
    if (!show)
        shift = -shift;
    // Goes through every field and not only the targets, as anything behind the section has to
    // close up or make room.
    for (int index = 0; index < list_->GetFieldCount(); ++index) {
        BaseField* field = list_->GetFieldAt(index);
        const int32_t id = field->GetId();
        const Geometry g = GetDesignGeometry(id, layout);
        bool moved = false;
        bool stretched = false;
        TestSection(layout, refId, g, moved, stretched);
        // The section's own fields move along with it even when their position would not require
        // it.
        if (IsTargetInRange(r, id) && GetTargetIndex(r, id) == j)
            moved = true;
        if (!moved && !stretched)
            continue;
        // Starts from the present rectangle, so the shifts of several sections add up.
        const platform::RECT& rc = field->GetRect();
        int64_t left = rc.left;
        int64_t top = rc.top;
        int64_t width = rc.Width();
        int64_t height = rc.Height();
        // A moved field keeps its extent; a stretched one keeps its near edge.
        int64_t& position = layout.horizontal ? left : top;
        int64_t& extent = layout.horizontal ? width : height;
        if (moved)
            position += shift;
        else
            extent += shift;
        field->SetRect(BaseField::ClampGeometry(left), BaseField::ClampGeometry(top),
                       BaseField::ClampGeometry(width), BaseField::ClampGeometry(height));
    }
}

// Run after an execution to make the linked fields agree with the root's new value.
void FieldViewActionPeerList::UpdateSources(int r) {
    const int32_t v = GetRootValue(r);
    for (int i = 0; i < GetActionCount(); ++i) {
        const ActionInfo& a = actions_[static_cast<size_t>(i)];
        if (a.root != r || !a.sourceField)
            continue;
        if (!IsRoot(i)) {
            if (a.data[0] == kModeFieldValueNoReflect)
                continue;
            // Only operations that can be reversed are reflected: a set takes the whole value, a
            // bit operation takes just the bits in its mask.
            if ((a.data[0] == kModeFieldValue || a.data[0] == kModeConstant) && a.data[1] == VAO_SET)
                a.sourceField->SetIntValue(v);
            else if (a.data[0] == kModeFieldValue && a.data[1] == VAO_SETBITS)
                a.sourceField->SetIntValue(v & a.data[2]);
        }
        // A button stays enabled only while pressing it would change the root. With limits 1 and 4
        // and a plain number field at 4, a button that adds 1 computes 5, is held to 4 and is
        // disabled.
        if (IsButton(*a.sourceField))
            a.sourceField->SetEnabled(ComputeRootValue(i, true));
    }
}

// ---- Chain runs ----

bool FieldViewActionPeerList::MarkPending(int i) {
    // Accepts only an idle step, and tells whether it was queued now.
    ActionInfo& a = actions_[static_cast<size_t>(i)];
    if (a.runState != kRunIdle)
        return false;
    a.runState = kRunPending;
    return true;
}

// False means either that the field has no action or that a changed global root was held back by
// restrictGlobal.
bool FieldViewActionPeerList::FireActions(int32_t sourceFieldId, bool restrictGlobal) {
    layoutChanged_ = false;
    const int i = FindActionBySource(sourceFieldId);
    if (i < 0)
        return false;
    return RunChain(i, restrictGlobal);
}

// Runs the first step and whatever the steps queue in turn, in repeated passes until one finds
// nothing pending. As done steps cannot be queued again, there are at most as many steps as
// actions.
bool FieldViewActionPeerList::RunChain(int i, bool restrictGlobal) {
    for (ActionInfo& a : actions_)
        a.runState = kRunIdle;
    MarkPending(i);
    bool result = true;
    bool found = true;
    while (found) {
        found = false;
        for (int k = 0; k < GetActionCount(); ++k) {
            if (actions_[static_cast<size_t>(k)].runState != kRunPending)
                continue;
            found = true;
            // Set before the step runs, so that the step cannot queue itself again.
            actions_[static_cast<size_t>(k)].runState = kRunDone;
            const bool stepped = StepAction(k, restrictGlobal);
            // The step has already run by now, so an earlier failure does not stop later steps.
            result = result && stepped;
        }
    }
    return result;
}

bool FieldViewActionPeerList::StepAction(int i, bool restrictGlobal) {
    bool result = true;
    if (ComputeRootValue(i, false)) {
        const int r = actions_[static_cast<size_t>(i)].root;
        // The root already holds its new value, but the targets are left alone and lastValue stays
        // old. A later UpdateAll can therefore still see the change and carry it out.
        if (restrictGlobal && actions_[static_cast<size_t>(r)].global != 0)
            result = false;
        else
            ExecuteAction(r);
    }
    // The chain goes on whether or not this step changed anything.
    const int32_t chainId = actions_[static_cast<size_t>(i)].chainId;
    if (chainId != -1) {
        const int next = FindActionBySource(chainId);
        if (next >= 0) {
            const BaseField* from = actions_[static_cast<size_t>(i)].sourceField;
            const BaseField* to = actions_[static_cast<size_t>(next)].sourceField;
            // Two chained list fields are kept on the same row before the next step reads its
            // value.
            if (from && to && IsListType(*from) && IsListType(*to))
                SetListRow(i, next);
            MarkPending(next);
        }
    }
    return result;
}

// Copies the row, not the value. With source values 10, 20, 30 and target values 5, 7, 9, a source
// at 20 sets the target to 7. Both cached fields must be non-null, which StepAction checks. A row
// that the target lacks leaves it unchanged.
void FieldViewActionPeerList::SetListRow(int from, int to) {
    const BaseField& source = *actions_[static_cast<size_t>(from)].sourceField;
    BaseField& target = *actions_[static_cast<size_t>(to)].sourceField;
    const StringMapping* sourceMapping = GetMapping(source);
    const StringMapping* targetMapping = GetMapping(target);
    if (!sourceMapping || !targetMapping)
        return;
    const int row = sourceMapping->FindRowByValue(source.GetIntValue());
    if (row < 0 || row >= targetMapping->GetRowCount())
        return;
    target.SetIntValue(targetMapping->GetValue(row));
}

// Executes the roots whose value has changed since they last ran. Here restrictGlobal keeps only
// the global roots, the reverse of its effect in StepAction, where those are held back.
bool FieldViewActionPeerList::UpdateAll(bool restrictGlobal) {
    layoutChanged_ = false;
    for (int r = 0; r < GetActionCount(); ++r) {
        if (!IsRoot(r))
            continue;
        const ActionInfo& a = actions_[static_cast<size_t>(r)];
        const bool followed = (!restrictGlobal || a.global != 0) && GetRootValue(r) != a.lastValue;
        // This kind runs every time, because a target may have become blank or filled without any
        // change to the root.
        if (followed || a.kind == VAK_CONDITIONALSHOWHIDE)
            ExecuteAction(r);
    }
    return layoutChanged_;
}

// ---- Peer masks ----

void FieldViewActionPeerList::MaskActionProperties(FieldIOPeerList* peers) const {
    // Takes out of each peer's mask the properties that the actions set on its field, so the peer
    // no longer covers them.
    if (!peers || !list_)
        return;
    for (int index = 0; index < list_->GetFieldCount(); ++index) {
        const BaseField* field = list_->GetFieldAt(index);
        const int32_t t = field->GetId();
        FieldFlags m;
        const int source = FindActionBySource(t);
        if (source >= 0) {
            if (IsRoot(source) && actions_[static_cast<size_t>(source)].global == 0)
                m.Set(FieldFlags::F_STATE).Set(FieldFlags::F_VALUE);
            // UpdateSources sets the value and the enabling of linked buttons.
            if (!IsRoot(source) && IsButton(*field))
                m.Set(FieldFlags::F_VALUE).Set(FieldFlags::F_STATE).Set(FieldFlags::F_ENABLED);
        }
        // Linked elements only feed their roots; the targets belong to the roots.
        for (int r = 0; r < GetActionCount(); ++r) {
            if (!IsRoot(r))
                continue;
            const ActionInfo& a = actions_[static_cast<size_t>(r)];
            const bool target = IsTargetInRange(r, t);
            switch (a.kind) {
            case VAK_SIZESTEPPER:
            case VAK_CONDITIONALSHOWHIDE:
            case VAK_SHOWHIDEFIELDS:
            case VAK_PAGESHOWHIDE:
                if (target)
                    m.Set(FieldFlags::F_VISIBLE);
                break;
            case VAK_SECTIONTOGGLE: {
                const SectionLayout layout = GetSectionLayout(r);
                const int position = layout.horizontal ? FieldFlags::F_LEFT : FieldFlags::F_TOP;
                const int size = layout.horizontal ? FieldFlags::F_WIDTH : FieldFlags::F_HEIGHT;
                // Targets are shown, hidden and moved. Other fields lose only the position or the
                // size, depending on how the section shift would treat them, judged by the
                // reference of section 0.
                if (target) {
                    m.Set(FieldFlags::F_VISIBLE).Set(position);
                    break;
                }
                bool moved = false;
                bool stretched = false;
                TestSection(layout, SectionReferenceId(r, 0), GetDesignGeometry(t, layout), moved, stretched);
                if (moved)
                    m.Set(position);
                else if (stretched)
                    m.Set(size);
                break;
            }
            case VAK_SETFORMAT:
                if (target)
                    m.Set(FieldFlags::F_FORMAT);
                break;
            case VAK_SETENABLED:
                if (target)
                    m.Set(FieldFlags::F_ENABLED).Set(FieldFlags::F_HEIGHT);
                break;
            case VAK_SETJUSTIFICATION:
                if (target)
                    m.Set(FieldFlags::F_JUSTIFY);
                break;
            case VAK_SETSTATE:
                if (target)
                    m.Set(FieldFlags::F_STATE);
                break;
            case VAK_SETINTEGERVALUE:
                if (target)
                    m.Set(FieldFlags::F_VALUE);
                break;
            case VAK_SWITCHFIELDS:
                if (target) {
                    m.Set(FieldFlags::F_LEFT).Set(FieldFlags::F_TOP);
                    const int32_t partnerId = WrapAdd(t, a.data[0]);
                    if (list_->FindField(partnerId)) {
                        // The partner may lie outside the target filter and never reach this case
                        // itself, so its position is taken out here directly.
                        if (FieldIOPeer* partner = peers->FindPeer(partnerId)) {
                            FieldFlags mask = partner->GetMask();
                            mask.Reset(FieldFlags::F_LEFT).Reset(FieldFlags::F_TOP);
                            partner->SetMask(mask);
                        }
                    }
                }
                break;
            default:
                break;
            }
        }
        if (m.IsEmpty())
            continue;
        // Clears just the collected bits and keeps the rest: a mask of 14 with 6 collected leaves
        // 8.
        if (FieldIOPeer* peer = peers->FindPeer(t))
            peer->SetMask(FieldFlags(peer->GetMask().GetMask() & ~m.GetMask()));
    }
}

// Replaces all masks instead of narrowing them: every peer is emptied first, and then the sources
// of the roots that are not global get value and state. It therefore undoes what
// MaskActionProperties did before on the same peers.
void FieldViewActionPeerList::SelectSourcePeers(FieldIOPeerList* peers) const {
    if (!peers)
        return;
    if (FieldIOPeer* root = peers->GetRootPeer())
        root->SetMask(FieldFlags());
    for (int index = 0; index < peers->GetPeerCount(); ++index) {
        if (FieldIOPeer* peer = peers->GetPeerAt(index))
            peer->SetMask(FieldFlags());
    }
    for (int r = 0; r < GetActionCount(); ++r) {
        const ActionInfo& a = actions_[static_cast<size_t>(r)];
        if (!IsRoot(r) || a.global != 0)
            continue;
        if (FieldIOPeer* peer = peers->FindPeer(a.sourceId))
            peer->SetMask(FieldFlags().Set(FieldFlags::F_VALUE).Set(FieldFlags::F_STATE));
    }
}

// ---- Field helpers ----

StringMapping* FieldViewActionPeerList::GetMapping(const BaseField& field) const {
    // Null for a field that is not a ListField as well as for one without a mapping, so callers
    // check only once.
    const auto* listField = dynamic_cast<const ListField*>(&field);
    return listField ? listField->GetStringMapping() : nullptr;
}

// Goes by the type number; these are the same three types that GetNextValue handles through their
// mapping.
bool FieldViewActionPeerList::IsListType(const BaseField& field) {
    const int32_t type = field.GetType();
    return type == FT_LIST || type == FT_CYCLEBUTTON || type == FT_SELECTBUTTON;
}

// Goes by class and not by type number, so every class derived from ButtonField counts.
bool FieldViewActionPeerList::IsButton(const BaseField& field) {
    return dynamic_cast<const ButtonField*>(&field) != nullptr;
}

} // namespace TheTovrik
