#include "data/CsvProvider.h"
#include "data/ProviderList.h"

#include "DataTestSupport.h"

#include <QFuture>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <typeinfo>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

// Which providers exist right now, and a gate that holds their work until the test opens it.
struct Lives {
    std::mutex mutex;
    std::set<const void*> alive;
    QSemaphore gate;

    void Add(const void* p)
    {
        std::scoped_lock lock(mutex);
        alive.insert(p);
    }
    void Remove(const void* p)
    {
        std::scoped_lock lock(mutex);
        alive.erase(p);
    }
    // Waits for the gate, then tells whether the provider running the work still exists.
    QString After(const void* p)
    {
        gate.acquire();
        std::scoped_lock lock(mutex);
        return alive.contains(p) ? QStringLiteral("alive") : QStringLiteral("gone");
    }
};

Lives lives;

class GatedProvider final : public CsvProvider {
public:
    GatedProvider() { lives.Add(this); }
    GatedProvider(const GatedProvider& other) : CsvProvider(other) { lives.Add(this); }
    ~GatedProvider() override { lives.Remove(this); }

    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<GatedProvider>(*this); }
    QStringList Tables(const DataConnection&, const std::optional<QString>&, const CancellationToken&) const override
    {
        return {lives.After(this)};
    }
    DataTableResult Read(const DataReadRequest&, const CancellationToken&) const override
    {
        DataTableResult result;
        result.Columns = {lives.After(this)};
        return result;
    }
};

}  // namespace

TEST(DataProvider, WorkStartedOnAProviderThatGoesAwayRunsOnItsOwnCopy)
{
    QFuture<DataTableResult> reading;
    QFuture<QStringList> listing;
    {
        const GatedProvider provider;
        reading = provider.ReadAsync({});
        listing = provider.GetTablesAsync({}, std::nullopt);
    }
    lives.gate.release(2);
    EXPECT_EQ(reading.result().Columns, Row({"alive"})) << "the read ran on the provider that went away";
    EXPECT_EQ(listing.result(), Row({"alive"})) << "the table list ran on the provider that went away";
}

TEST(DataProvider, EveryProviderCopiesAsItsOwnKind)
{
    // A copy of a base kind would read with another dialect and settings.
    for (const IDataProvider* provider : Providers()) {
        const std::shared_ptr<const IDataProvider> copy = provider->Copy();
        EXPECT_EQ(typeid(*copy), typeid(*provider)) << static_cast<int>(provider->Kind());
    }
}
