/*
 * Builds one screen holding a page, a tree, a file and an export/import field, and checks that the
 * creators pick the right class for each. The table gives for each field type the expected classes
 * of the field and of its interface, network and property peers. One loop turns the table into
 * interface elements, BuildImage makes the fields from them, and a second loop looks up the fields
 * by the same ids and compares their runtime types. Two properties set in between show that the
 * peers also carried values into the fields.
 */
#include "PeerTestSupport.h"
#include "fields/ExportImportFileField.h"
#include "fields/FileField.h"
#include "fields/PageField.h"
#include "fields/TreeField.h"
#include "interface/KQInterface.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/BinaryFieldInterfaceIOPeer.h"
#include "peers/BinaryFieldNetworkIOPeer.h"
#include "peers/BinaryFieldPropertyPeer.h"
#include "peers/ExportImportFileFieldInterfaceIOPeer.h"
#include "peers/ExportImportFileFieldNetworkIOPeer.h"
#include "peers/ExportImportFileFieldPropertyPeer.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/PageFieldInterfaceIOPeer.h"
#include "peers/PageFieldNetworkIOPeer.h"
#include "peers/PageFieldPropertyPeer.h"
#include "peers/TreeFieldInterfaceIOPeer.h"
#include "peers/TreeFieldNetworkIOPeer.h"
#include "peers/TreeFieldPropertyPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace TheTovrik {
namespace {

// Holds std::type_index because std::type_info can't be copied, while the index can be stored in a
// table and compared.
struct ScreenClass {
    int32_t type;
    std::type_index field;
    std::type_index interfacePeer;
    std::type_index networkPeer;
    std::type_index propertyPeer;
};

TEST(PageTreeFileScreenTest, AScreenBuildsThemWithTheirPeers) {
    // The order fixes the ids: rows get 1 to 4, so the page is 1 and the export/import field is 4.
    // The two options set below and the casts at the end rely on this, so add new rows at the end.
    const ScreenClass classes[] = {
        {FT_PAGE, typeid(PageField), typeid(PageFieldInterfaceIOPeer), typeid(PageFieldNetworkIOPeer),
         typeid(PageFieldPropertyPeer)},
        {FT_TREECTRL, typeid(TreeField), typeid(TreeFieldInterfaceIOPeer), typeid(TreeFieldNetworkIOPeer),
         typeid(TreeFieldPropertyPeer)},
        {FT_FILE, typeid(FileField), typeid(BinaryFieldInterfaceIOPeer), typeid(BinaryFieldNetworkIOPeer),
         typeid(BinaryFieldPropertyPeer)},
        {FT_FILEIMPORTEXPORT, typeid(ExportImportFileField), typeid(ExportImportFileFieldInterfaceIOPeer),
         typeid(ExportImportFileFieldNetworkIOPeer), typeid(ExportImportFileFieldPropertyPeer)},
    };
    KQInterface iface(2, 9);
    iface.AddField(0);
    // Property 0 holds an element's field type. Element 0 is the list root, which is why the
    // fields start at 1.
    iface.SetInt(0, 0, FT_LISTROOT);
    int32_t id = 1;
    for (const ScreenClass& c : classes) {
        iface.AddField(id);
        iface.SetInt(id, 0, c.type);
        ++id;
    }
    // A page option and an export/import field's action.
    iface.SetInt(1, 13, 150);
    iface.SetInt(4, 62, 1);
    std::unique_ptr<FieldList> list = InterfaceIOPeerCreator().BuildImage(&iface, false);
    ASSERT_NE(list, nullptr);
    id = 1;
    for (const ScreenClass& c : classes) {
        BaseField* field = list->FindField(id++);
        ASSERT_NE(field, nullptr) << c.type;
        // typeid on the dereferenced pointer gives the object's actual class. The match is exact,
        // so a class derived from the expected one would fail.
        EXPECT_EQ(std::type_index(typeid(*field)), c.field) << c.type;
        const std::unique_ptr<FieldIOPeer> interfacePeer = InterfaceIOPeerCreator().CreatePeer(field);
        const std::unique_ptr<FieldIOPeer> networkPeer = NetworkIOPeerCreator().CreatePeer(field);
        const std::unique_ptr<BaseFieldPropertyPeer> propertyPeer = BaseFieldPropertyPeer::CreatePropertyPeer(field);
        EXPECT_EQ(std::type_index(typeid(*interfacePeer)), c.interfacePeer) << c.type;
        EXPECT_EQ(std::type_index(typeid(*networkPeer)), c.networkPeer) << c.type;
        EXPECT_EQ(std::type_index(typeid(*propertyPeer)), c.propertyPeer) << c.type;
    }
    EXPECT_EQ(static_cast<PageField*>(list->FindField(1))->GetBufferedRows(), 150);
    EXPECT_EQ(static_cast<ExportImportFileField*>(list->FindField(4))->GetFileActionType(), 1);
}

} // namespace
} // namespace TheTovrik
