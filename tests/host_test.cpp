// bind_host and the version gate against callback modules whose exports and version each test
// picks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_table.h"
#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "test_modules.h"

namespace {

using queldora::bind_host;
using queldora::host_table;
using queldora::host_version_ok;

class HostLink : public testing::Test {
protected:
    void SetUp() override {
        host_table = queldora::HostTable{nullptr, nullptr, nullptr};
        open(&full_, QVCALLBACKS_FILE);
        open(&alt_, QVCB_ALT_FILE);
    }

    static void open(qvhost::CallbackModule* module, const char* file) {
        open_test_module(module, file);
    }

    // The address the module at path exports under name, as the system reports it.
    static void* export_of(const qvhost::CallbackModule& module, const char* name) {
        void* library = qvhost::dynlib_open(module.path(), nullptr);
        void* address = qvhost::dynlib_symbol(library, name);
        qvhost::dynlib_close(library);
        return address;
    }

    qvhost::CallbackModule full_;
    qvhost::CallbackModule alt_;
};

TEST_F(HostLink, FillsEverySlotFromTheModule) {
    ASSERT_TRUE(bind_host(full_.path().c_str()));
    EXPECT_EQ(reinterpret_cast<void*>(host_table.getdata), export_of(full_, "qv_getdata"));
    EXPECT_EQ(reinterpret_cast<void*>(host_table.setdata), export_of(full_, "qv_setdata"));
    EXPECT_EQ(reinterpret_cast<void*>(host_table.getver), export_of(full_, "qv_getver"));
    EXPECT_NE(host_table.getdata, nullptr);
    EXPECT_TRUE(full_.calls().empty()) << "binding calls no callback";
}

TEST_F(HostLink, SecondBindingReplacesTheFirst) {
    ASSERT_TRUE(bind_host(full_.path().c_str()));
    ASSERT_TRUE(bind_host(alt_.path().c_str()));
    EXPECT_EQ(reinterpret_cast<void*>(host_table.getdata), export_of(alt_, "qv_getdata"));
    EXPECT_EQ(reinterpret_cast<void*>(host_table.setdata), export_of(alt_, "qv_setdata"));
    EXPECT_EQ(reinterpret_cast<void*>(host_table.getver), export_of(alt_, "qv_getver"));
}

TEST_F(HostLink, ModuleWithoutCallbacksLeavesNullSlotsAndFailsTheGateUncalled) {
    ASSERT_TRUE(bind_host(full_.path().c_str()));
    qvhost::CallbackModule none;
    open(&none, QVCB_NONE_FILE);
    ASSERT_TRUE(bind_host(none.path().c_str()));
    EXPECT_EQ(host_table.getdata, nullptr);
    EXPECT_EQ(host_table.setdata, nullptr);
    EXPECT_EQ(host_table.getver, nullptr);
    EXPECT_FALSE(host_version_ok());
    EXPECT_TRUE(none.calls().empty());
    EXPECT_TRUE(full_.calls().empty());
}

TEST_F(HostLink, ModuleWithoutGetverFailsTheGate) {
    qvhost::CallbackModule no_getver;
    open(&no_getver, QVCB_NO_GETVER_FILE);
    ASSERT_TRUE(bind_host(no_getver.path().c_str()));
    EXPECT_NE(host_table.getdata, nullptr);
    EXPECT_NE(host_table.setdata, nullptr);
    EXPECT_EQ(host_table.getver, nullptr);
    EXPECT_FALSE(host_version_ok());
    EXPECT_TRUE(no_getver.calls().empty());
}

TEST_F(HostLink, UnloadableModuleLeavesTheTableAsItWas) {
    ASSERT_TRUE(bind_host(full_.path().c_str()));
    const queldora::HostTable before = host_table;
    EXPECT_FALSE(bind_host(missing_module_path().c_str()));
    EXPECT_FALSE(bind_host(nullptr));
    EXPECT_EQ(host_table.getdata, before.getdata);
    EXPECT_EQ(host_table.setdata, before.setdata);
    EXPECT_EQ(host_table.getver, before.getver);
}

TEST_F(HostLink, BindingKeepsTheModuleLoaded) {
    // A module no other test here binds: once bound, it stays loaded with its state after
    // its only other user lets go of it. Unloaded, it would come back with no calls logged.
    qvhost::CallbackModule module;
    open(&module, QVCB_NO_GETDATA_FILE);
    ASSERT_TRUE(bind_host(module.path().c_str()));
    ASSERT_NE(host_table.getver, nullptr);
    host_table.getver();
    const std::string path = module.path();
    module.close();
    std::string error;
    ASSERT_EQ(module.open(path, &error), qvhost::OpenStatus::ok) << error;
    EXPECT_EQ(module.calls(), std::vector<std::string>{"qv_getver"});
}

struct GateCase {
    std::int32_t version;
    bool passes;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.version; }

class VersionGate : public HostLink, public testing::WithParamInterface<GateCase> {};

TEST_P(VersionGate, ComparesSignedAgainst20300CallingGetverOnce) {
    full_.set_version(GetParam().version);
    ASSERT_TRUE(bind_host(full_.path().c_str()));
    EXPECT_EQ(host_version_ok(), GetParam().passes);
    EXPECT_EQ(full_.calls(), std::vector<std::string>{"qv_getver"});
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionGate,
                         testing::Values(GateCase{20299, false}, GateCase{20300, true},
                                         GateCase{20301, true}, GateCase{0, false},
                                         GateCase{-1, false}, GateCase{INT32_MIN, false},
                                         GateCase{INT32_MAX, true}, GateCase{203, false}));

}  // namespace
