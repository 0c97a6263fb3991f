// The per-user settings store under the program end's pattern: many keys written one after the
// other (rule check marks, window and run options), then the store let go. The cost per key should
// not grow with the number of keys already in the file. A second case reads the keys back one by
// one, as the rules tree does when it is filled. A third opens a file of some megabytes and saves a
// key to it now and then, as a run does: its cost should grow in proportion to the file's size.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/SettingsStore.h"

namespace {

using namespace amb;

QString SectionOf(int i) {
  return QStringLiteral("LIBRARY%1").arg(i % 8);
}
QString KeyOf(int i) {
  return QStringLiteral("RULE %1").arg(i);
}

void WriteKeys(SettingsStore& store, int keys) {
  for (int i = 0; i < keys; ++i)
    store.SaveSetting(kProductName, SectionOf(i), KeyOf(i), QStringLiteral("-1"));
}

void BM_ProgramEndWrites(benchmark::State& state) {
  QTemporaryDir dir;
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SettingsStore store(dir.path());
    WriteKeys(store, keys);
  }
  state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_ProgramEndWrites)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_ReadKeysBack(benchmark::State& state) {
  QTemporaryDir dir;
  const int keys = static_cast<int>(state.range(0));
  {
    SettingsStore store(dir.path());
    WriteKeys(store, keys);
  }
  for (auto _ : state) {
    SettingsStore store(dir.path());
    for (int i = 0; i < keys; ++i)
      benchmark::DoNotOptimize(store.GetSetting(kProductName, SectionOf(i), KeyOf(i), QStringLiteral("0")));
  }
  state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_ReadKeysBack)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// A file of `megabytes` written as another program would, of sections of 4000 keys each.
void WriteLargeFile(const QTemporaryDir& dir, int megabytes) {
  QByteArray text;
  for (int section = 0; text.size() < megabytes * 1024 * 1024; ++section) {
    text += "[LIBRARY" + QByteArray::number(section) + "]\n";
    for (int i = 0; i < 4000; ++i)
      text += "RULE%20NUMBER%20" + QByteArray::number(i) + '=' + QByteArray(30, 'v') + '\n';
  }
  QFile file(dir.path() + u'/' + kProductName + QStringLiteral(".ini"));
  if (file.open(QIODevice::WriteOnly)) file.write(text);
}

void BM_LargeFileSaves(benchmark::State& state) {
  QTemporaryDir dir;
  WriteLargeFile(dir, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SettingsStore store(dir.path());
    for (int save = 0; save < 10; ++save) {
      benchmark::DoNotOptimize(
          store.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("Top")));
      store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Save"),
                        QString::number(save));
      store.Sync();
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024 * 1024);
}
BENCHMARK(BM_LargeFileSaves)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
