/*
 * Turns the URL's module list into build steps, stopping at the first module out of place.
 * PlanStack feeds the names, last to first, to one Planner, which appends to the plan and keeps in
 * previous_ the kind it placed last. For example {"TCP", "S_SECURE_C", "S_COMPRESS"} gives
 * DefaultBuilder, Module 2, Module 1, Protocol 0.
 */
#include "net/StackPlan.h"
#include "util/TextCase.h"

#include <algorithm>
#include <cctype>

namespace TheTovrik {

namespace {

bool IsKnownStreamFilter(const std::string& upperName) {
    return upperName == "S_COMPRESS" || upperName == "S_SECURE_C";
}

// Walks the modules; returns false at the first break of the order.
class Planner {
public:
    explicit Planner(StackPlan& plan) : plan_(plan) {}

    bool Take(const std::string& name, size_t module) {
        const std::string upper = ToUpperAscii(name);
        switch (static_cast<char>(std::toupper(static_cast<unsigned char>(StackModuleKind(upper))))) {
        case 'B':
            if (!AboveBuilder())
                return false;
            if (upper != "RAW") {
                // An unknown builder leaves previous_ and builder_ alone, so RAW or the default
                // builder can still follow.
                Add(StackPlan::Make::Unknown, module);
                return true;
            }
            Add(StackPlan::Make::RawBuilder, module);
            previous_ = 'B';
            builder_ = true;
            return true;
        case 'M':
            if (!AboveBuilder())
                return false;
            // No message filter module exists in this system.
            Add(StackPlan::Make::Unknown, module);
            return true;
        case 'S':
            // InsertBuilder supplies the default builder at the first module that needs one above
            // it; BelowBuilder then refuses whatever comes after the protocol.
            if (!InsertBuilder() || !BelowBuilder())
                return false;
            if (!IsKnownStreamFilter(upper)) {
                Add(StackPlan::Make::Unknown, module);
                return true;
            }
            // Modules come top-down, so an encryption filter seen earlier stands above this one:
            // {"TCP", "S_COMPRESS", "S_SECURE_C"} is refused here.
            if (upper == "S_COMPRESS" && encrypted_) {
                plan_.refusal = kCompressionBelowEncryption;
                return false;
            }
            encrypted_ = encrypted_ || upper == "S_SECURE_C";
            Add(StackPlan::Make::Module, module);
            previous_ = 'S';
            return true;
        case 'P':
            if (!InsertBuilder() || !BelowBuilder())
                return false;
            Add(StackPlan::Make::Protocol, module);
            previous_ = 'P';
            return true;
        default:
            // Any other kind letter, such as the X of "X_FOO", breaks the order.
            return false;
        }
    }

    bool EndedWithProtocol() const { return previous_ == 'P'; }

private:
    bool AboveBuilder() const { return previous_ == 'A' || previous_ == 'M'; }
    bool BelowBuilder() const { return previous_ == 'B' || previous_ == 'S'; }

    bool InsertBuilder() {
        if (builder_)
            return true;
        if (!AboveBuilder())
            return false;
        Add(StackPlan::Make::DefaultBuilder, 0);
        previous_ = 'B';
        builder_ = true;
        return true;
    }

    void Add(StackPlan::Make make, size_t module) { plan_.steps.push_back({make, module}); }

    StackPlan& plan_;
    // The end point and the session filter stand above everything the modules make.
    char previous_ = 'M';
    bool builder_ = false;
    bool encrypted_ = false; // an encryption filter stands above
};

} // namespace

char StackModuleKind(const std::string& name) {
    // Shorter names fall through to the last line: "S_" is P, while "S_X" is S.
    if (name.size() > 2 && name[1] == '_')
        return name[0];
    return ToUpperAscii(name) == "RAW" ? 'B' : 'P';
}

StackPlan PlanStack(const std::vector<std::string>& moduleNames) {
    StackPlan plan;
    Planner planner(plan);
    // The test comes before the decrement, so the unsigned index ends cleanly after 0. An empty
    // list skips the loop and is violated, as previous_ is still 'M'.
    for (size_t i = moduleNames.size(); i-- > 0;) {
        if (!planner.Take(moduleNames[i], i)) {
            plan.violated = true;
            return plan;
        }
    }
    plan.violated = !planner.EndedWithProtocol();
    return plan;
}

} // namespace TheTovrik
