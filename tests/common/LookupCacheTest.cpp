// The lookup cache's bound: a full cache starts over rather than grow with the batch.
#include <gtest/gtest.h>

#include "common/LookupCaches.h"

using namespace amb;

namespace {

// Only the last part varies, so each case's values are distinct keys that share the other four
// parts.
LookupKey Key(const QString& value) {
  return {QStringLiteral("MAINLIB"), QStringLiteral("CLIENT_ID"), QStringLiteral("MATTER"),
          QStringLiteral("SYSTEM_ID"), value};
}

}  // namespace

TEST(LookupCache, AFullCacheStartsOverAndAKnownKeyDoesNotEmptyIt) {
  struct Case {
    const char* title;
    std::vector<const char*> added;
    std::vector<const char*> kept;
  } cases[] = {
      {"below the capacity every value stays", {"1", "2"}, {"1", "2"}},
      {"a known key added again keeps the others", {"1", "2", "1"}, {"1", "2"}},
      {"a new key into a full cache empties it first", {"1", "2", "3"}, {"3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // With a capacity of two, the third distinct key in "1", "2", "3" finds the cache full and
    // empties it, so only "3" stays and Count is 1.
    LookupCache cache(2);
    for (const char* value : c.added) cache.Add(Key(QLatin1String(value)), QLatin1String(value));
    EXPECT_EQ(cache.Count(), static_cast<int>(c.kept.size()));
    // Each Add stored the key's own last part as its value, so Find must return that same text.
    for (const char* value : c.kept) EXPECT_EQ(cache.Find(Key(QLatin1String(value))), QLatin1String(value));
  }
}
