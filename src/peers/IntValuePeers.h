/*
 * Adds an integer value to an existing peer class by wrapping it as a template base. The interface
 * form handles its own group and then passes the groups on unchanged, so Base runs whether or not
 * the value was moved. The network form works one bit at a time and either handles the bit itself
 * or leaves it to Base, never both.
 */
#pragma once

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceProperty.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <cstdint>

namespace TheTovrik {

// Moves a field's integer value (GetIntValue / SetIntValue) under one group and one property of
// its element, before Base moves the rest.
template <class Base, int kBit, int32_t kProperty> class IntValueInterfaceIOPeer : public Base {
public:
    bool LoadFlags(FieldFlags& groups) override {
        FieldInterfaceIOPeerList* list = this->GetInterfaceList();
        BaseField* field = this->GetField();
        if (list && list->GetCurrentInterface() && field && groups.Test(kBit)) {
            // Starts from the prototype's value because a full load accepts an absent property.
            // With prototype 0 and a field holding 5, an absent property gives 0 in a full load
            // and leaves 5 in a partial one.
            int32_t value = this->GetPrototypeField().GetIntValue();
            if (InterfaceProperty(*list, field->GetId()).LoadInt(kProperty, value))
                field->SetIntValue(value);
        }
        return Base::LoadFlags(groups);
    }

    bool StoreFlags(FieldFlags& groups) override {
        FieldInterfaceIOPeerList* list = this->GetInterfaceList();
        const BaseField* field = this->GetField();
        bool written = true;
        if (list && list->GetCurrentInterface() && field && groups.Test(kBit))
            written = InterfaceProperty(*list, field->GetId())
                          .StoreInt(kProperty, field->GetIntValue(), this->GetPrototypeField().GetIntValue());
        // Base is called first so that a failed write of the value does not keep the other groups
        // from being stored; the failure still shows in the result.
        return Base::StoreFlags(groups) && written;
    }

    bool RefreshFlags(FieldFlags& groups) override {
        FieldInterfaceIOPeerList* list = this->GetInterfaceList();
        BaseField* field = this->GetField();
        if (list && list->GetSourceFieldList() && field && groups.Test(kBit)) {
            // The source is the field with the same id in the other list; where there is none, the
            // value falls back to the prototype's.
            const BaseField* source = InterfaceProperty::SourceOf(*list, *field);
            field->SetIntValue((source ? *source : this->GetPrototypeField()).GetIntValue());
        }
        return Base::RefreshFlags(groups);
    }

protected:
    using Base::Base;
};

// Carries a field's integer value as one integer under one group of its record; every other group
// goes to Base.
template <class Base, int kBit> class IntValueNetworkIOPeer : public Base {
public:
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override {
        if (bit != kBit || !this->GetField()) {
            Base::LoadProperty(in, bit, apply);
            return;
        }
        // Read even when it is not applied, since the next value in the record starts right after
        // it.
        const int32_t value = in.ReadInt();
        if (apply)
            this->GetField()->SetIntValue(value);
    }

    void SaveProperty(int bit) override {
        FieldNetworkIOPeerList* list = this->GetNetworkList();
        MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
        if (bit != kBit || !pack || !this->GetField()) {
            Base::SaveProperty(bit);
            return;
        }
        pack->WriteInt(this->GetField()->GetIntValue());
    }

protected:
    using Base::Base;
};

} // namespace TheTovrik
