// No test of these writes the tester's own colours: for the whole run the
// user's settings folder ($XDG_CONFIG_HOME) is a scratch folder of its own,
// for the program run in-process and for every copy of it run as a child.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class ScratchConfig : public testing::Environment {
public:
    void SetUp() override {
        char folder[] = "/tmp/struvu-config-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        std::filesystem::permissions(folder_, std::filesystem::perms::all);  // for the runs as nobody
        setenv("XDG_CONFIG_HOME", folder, 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

testing::Environment* const kScratchConfig = testing::AddGlobalTestEnvironment(new ScratchConfig);

}  // namespace
