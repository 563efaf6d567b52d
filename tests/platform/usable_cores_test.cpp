// Threads sized to what a Slurm task was given, not to the node's cores that every task sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/usable_cores.h"

namespace pelorin {
namespace {

TEST(SlurmAllocation, CutsTheCoresToTheTasksShare) {
    struct Case {
        std::size_t cores;
        const char* perTask;
        const char* onNode;
        std::size_t expected;
    };
    const Case cases[] = {
        {16, nullptr, nullptr, 16},  // no Slurm
        {16, "4", "8", 4},           // per task first
        {16, nullptr, "8", 8},       // else the node's share of the job
        {2, "4", nullptr, 2},        // never more than the affinity mask allows
        {16, "0", "8", 8},           // values that are no count are as good as unset
        {16, "", "8", 8},
        {16, "4x", nullptr, 16},
        {16, "-2", "abc", 16},
        {16, " 3", nullptr, 16},
        {16, "99999999999999999999999", nullptr, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slurmAllocation(c.cores, c.perTask, c.onNode), c.expected)
            << c.cores << " " << (c.perTask ? c.perTask : "unset") << " "
            << (c.onNode ? c.onNode : "unset");
    }
}

void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
#endif
}

TEST(SlurmAllocation, UsableCoresReadsTheTasksVariables) {
    setVariable("SLURM_CPUS_PER_TASK", nullptr);
    setVariable("SLURM_CPUS_ON_NODE", nullptr);
    const std::size_t unlimited = usableCores();
    setVariable("SLURM_CPUS_ON_NODE", "1");
    EXPECT_EQ(usableCores(), 1u);
    setVariable("SLURM_CPUS_ON_NODE", "100000");
    EXPECT_EQ(usableCores(), unlimited);
    setVariable("SLURM_CPUS_PER_TASK", "1");
    EXPECT_EQ(usableCores(), 1u);
    setVariable("SLURM_CPUS_PER_TASK", nullptr);
    setVariable("SLURM_CPUS_ON_NODE", nullptr);
    EXPECT_EQ(usableCores(), unlimited);
}

}  // namespace
}  // namespace pelorin
