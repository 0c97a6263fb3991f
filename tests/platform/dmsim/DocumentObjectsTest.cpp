// Profiles and folders write the rows the platform would, in one library and across two.
#include <functional>

#include "SimFixture.h"
#include "platform/dmsim/DmSchema.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim::test {
namespace {

class DocumentObjects : public SimFixture {
 protected:
  void SetUp() override {
    // The order of this list matters: SetUp below takes libraries by position, so MAINLIB is
    // Item(1), OTHERLIB is Item(2) and ORALIB is Item(3). Reordering it changes which library each
    // member holds.
    StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer},
                  {QStringLiteral("OTHERLIB"), Engine::SqlServer},
                  {QStringLiteral("ORALIB"), Engine::Oracle}});
    // The fixed clock makes the dates in expected rows exact. A profile made under it has
    // CREATION_DATE 2026-12-11 09:30:00.
    sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0), Qt::LocalTime); };
    auto libs = app->Libraries();
    main = libs->Item(1);
    other = libs->Item(2);
    oracle = libs->Item(3);
  }

  // Builds a profile on the DEF_PROF form with the given name and author and fixed application,
  // client and matter codes, then saves it. A refused save only fails the expectation, so the
  // profile is still returned, and a refused profile keeps number 0.
  dm::DmProfilePtr NewDocument(const dm::DmLibraryPtr& library, const QString& name,
                               const QString& author = QStringLiteral("JSMITH")) {
    auto profile = library->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile->Columns();
    columns->Item(QStringLiteral("DOCNAME"))->SetValue(name);
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(author);
    columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
    // The client is set because matter 0001 belongs to more than one client; without it the save
    // is refused as not unique, as the invalid-profiles test shows.
    columns->Item(QStringLiteral("CLIENT_ID"))->SetValue(QStringLiteral("1002"));
    columns->Item(QStringLiteral("MATTER_ID"))->SetValue(QStringLiteral("0001"));
    EXPECT_TRUE(profile->Save(3)) << profile->ErrorInfo().Text.toStdString();
    return profile;
  }

  // Creates a folder named name with second name "name (second)", author DMADMIN and application
  // FOLDER, then saves it. Passing isPublic true also makes the save write a ROOT_OBJECT row, as
  // the public-folder test checks.
  dm::DmFolderPtr NewFolder(const dm::DmLibraryPtr& library, const QString& name, bool isPublic = false) {
    auto folder = library->NewFolder();
    folder->SetSecondName(name + QStringLiteral(" (second)"));
    folder->SetName(name);
    folder->Profile()->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("DMADMIN"));
    folder->Profile()->Columns()->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("FOLDER"));
    folder->SetPublic(isPublic);
    EXPECT_TRUE(folder->Save(3)) << folder->ErrorInfo().Text.toStdString();
    return folder;
  }

  // Switches to library, runs the statement and flattens the result: values within a row are
  // joined by '|' and rows by ';'. For example, rows (A,B) and (C,D) become "A|B;C|D", and no rows
  // give an empty string.
  QString Rows(const QString& library, const QString& statement) {
    UseLibrary(library);
    const Result r = Run(statement);
    // A failed statement is a non-fatal expectation, so the helper still returns whatever rows
    // came back.
    EXPECT_EQ(r.Execute, 0) << r.ErrorText.toStdString();
    QStringList rows;
    for (const auto& row : r.Rows) {
      QStringList values;
      for (const auto& v : row) values << v;
      rows << values.join(u'|');
    }
    return rows.join(u';');
  }

  // Filled by position in SetUp. main and other are on the same engine, and oracle is the
  // Engine::Oracle library.
  dm::DmLibraryPtr main;
  dm::DmLibraryPtr other;
  dm::DmLibraryPtr oracle;
};

TEST_F(DocumentObjects, NewProfileWritesProfileVersionAndActivity) {
  auto profile = NewDocument(main, QStringLiteral("Lease notes"));
  ASSERT_GT(profile->Number(), 0);
  const QString n = QString::number(profile->Number());
  // PEOPLE is joined twice, once through AUTHOR and once through TYPIST, so the row shows user
  // codes rather than keys. The typist reads DMADMIN although NewDocument never sets it.
  // APPLICATION holds a key (1), not the WORDPROC code.
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"),
                 QStringLiteral("SELECT P.DOCNAME, A.USER_ID, T.USER_ID, P.APPLICATION, F.FORM_NAME, "
                                "P.ITEM_TYPE, P.STATUS, P.DEFAULT_RIGHTS, M.MATTER_NAME, P.CREATION_DATE "
                                "FROM DOCSADM.PROFILE P, DOCSADM.PEOPLE A, DOCSADM.PEOPLE T, "
                                "DOCSADM.FORMS F, DOCSADM.MATTER M "
                                "WHERE A.SYSTEM_ID = P.AUTHOR AND T.SYSTEM_ID = P.TYPIST "
                                "AND F.SYSTEM_ID = P.FORM AND M.SYSTEM_ID = P.MATTER AND P.DOCNUMBER = ") +
                     n),
            QStringLiteral("Lease notes|JSMITH|DMADMIN|1|DEF_PROF|D|0|0|Lease review|2026-12-11 09:30:00"));
  // Saving a new profile also writes exactly one VERSIONS row.
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"),
                 QStringLiteral("SELECT COUNT(*) FROM DOCSADM.VERSIONS WHERE DOCNUMBER = ") + n),
            QStringLiteral("1"));
  // START_DATE keeps only the day of the fixed clock (00:00:00), while CREATION_DATE above keeps
  // 09:30:00.
  EXPECT_EQ(
      Rows(
          QStringLiteral("MAINLIB"),
          QStringLiteral("SELECT ACTIVITY_TYPE, START_DATE FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = ") + n),
      QStringLiteral("1|2026-12-11 00:00:00"));
  // Read back through the DM objects, with codes in place of keys.
  auto reopened = main->OpenProfile(profile->Number());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Name(), QStringLiteral("Lease notes"));
  // Column lookup ignores case: "author_id" finds AUTHOR_ID.
  EXPECT_EQ(reopened->Columns()->Item(QStringLiteral("author_id"))->Value().toString(),
            QStringLiteral("JSMITH"));
  EXPECT_EQ(reopened->Columns()->Item(QStringLiteral("CLIENT_ID"))->Value().toString(),
            QStringLiteral("1002"));
  EXPECT_EQ(reopened->Columns()->Item(QStringLiteral("$DEFAULT_RIGHTS"))->Value().toInt(), 0);
  // TYPE_ID was never set, so it reads back as an empty string rather than failing.
  EXPECT_EQ(reopened->Columns()->Item(QStringLiteral("TYPE_ID"))->Value().toString(), QString());
  EXPECT_EQ(reopened->FormName(), QStringLiteral("DEF_PROF"));
  // A number that was never issued opens to a null pointer, not to an empty profile.
  EXPECT_FALSE(main->OpenProfile(99999));
}

// Each case starts from an otherwise valid profile and spoils one column. Each save must be
// refused with a non-zero error and leave the number at 0. The closing count proves that none of
// them wrote a row.
TEST_F(DocumentObjects, InvalidProfilesAreRefusedAndWriteNothing) {
  struct Case {
    const char* Column;
    const char* Value;
  };
  // The cases are an empty author, an unknown author, an unknown type, an unknown matter, an empty
  // name and non-numeric rights.
  for (const Case& c : {Case{"AUTHOR_ID", ""}, Case{"AUTHOR_ID", "NOBODY"}, Case{"TYPE_ID", "NOTYPE"},
                        Case{"MATTER_ID", "9999"}, Case{"DOCNAME", ""}, Case{"$DEFAULT_RIGHTS", "many"}}) {
    auto profile = main->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile->Columns();
    columns->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Doc"));
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
    columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
    // This runs after the valid values, so for DOCNAME and AUTHOR_ID the spoiled value replaces
    // the one set just above.
    columns->Item(QString::fromUtf8(c.Column))->SetValue(QString::fromUtf8(c.Value));
    EXPECT_FALSE(profile->Save(3)) << c.Column << "=" << c.Value;
    EXPECT_NE(profile->ErrorInfo().Number, 0);
    EXPECT_EQ(profile->Number(), 0);
  }
  // An unknown form still yields a profile object; only its save is refused.
  EXPECT_FALSE(main->NewProfile(QStringLiteral("NO_SUCH_FORM"))->Save(3));
  // Matter 0001 belongs to three clients: without the client it is not unique.
  auto ambiguous = main->NewProfile(QStringLiteral("DEF_PROF"));
  ambiguous->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Doc"));
  ambiguous->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
  ambiguous->Columns()->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
  ambiguous->Columns()->Item(QStringLiteral("MATTER_ID"))->SetValue(QStringLiteral("0001"));
  EXPECT_FALSE(ambiguous->Save(3));
  // After the refused save, TYPE_ID still reports that it needs validation.
  EXPECT_FALSE(ambiguous->Columns()->Item(QStringLiteral("TYPE_ID"))->NeedsValidation() == false);
  // The whole table is counted because this test creates no profile, so a stray write from any
  // case above makes the count non-zero.
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE")),
            QStringLiteral("0"));
}

TEST_F(DocumentObjects, FailingSaveAndLostProfileAreReported) {
  // FailNextSave refuses only the next save, with error 4711. The second Save on the same object
  // therefore succeeds.
  sim->Hooks().FailNextSave(4711, QStringLiteral("save refused"));
  auto profile = main->NewProfile(QStringLiteral("DEF_PROF"));
  profile->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Doc"));
  profile->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
  profile->Columns()->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
  EXPECT_FALSE(profile->Save(3));
  EXPECT_EQ(profile->ErrorInfo().Number, 4711);
  EXPECT_TRUE(profile->Save(3));
  // Once the profile is lost, the object reports itself dead and any further save is refused.
  sim->Hooks().Lose(ObjectKind::Profile);
  EXPECT_FALSE(profile->IsAlive());
  EXPECT_FALSE(profile->Save(3));
}

// A run keeps no statement log, and no names of its DM calls either (they would grow with every
// document it files); the calls are still counted, and the one asked for is still refused.
TEST_F(DocumentObjects, DmCallsAreCountedAndNamedOnlyWhileTheLogIsKept) {
  // The same sequence runs with the log kept and not kept. DmCalls is cleared each pass so that
  // its size counts only this pass.
  for (const bool logged : {true, false}) {
    SCOPED_TRACE(logged ? "log kept" : "no log");
    sim->Hooks().LogStatements = logged;
    sim->Hooks().DmCalls.clear();
    const int before = sim->Hooks().DmCallsMade();
    // The refused call is numbered from the running count. For example, with before = 10, call 12
    // is refused. The first save uses one call and succeeds, so the second save's call is the one
    // refused, and two calls are counted whether or not the log is kept.
    sim->Hooks().FailDmCallNumber(before + 2);
    auto profile = main->NewProfile(QStringLiteral("DEF_PROF"));
    profile->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Doc"));
    profile->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
    profile->Columns()->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
    EXPECT_TRUE(profile->Save(3));
    EXPECT_FALSE(profile->Save(3));
    EXPECT_EQ(profile->ErrorInfo().Number, dmsim::SimHooks::kDmCallRefused);
    EXPECT_EQ(sim->Hooks().DmCallsMade() - before, 2);
    EXPECT_EQ(sim->Hooks().DmCalls.size(), logged ? 2u : 0u);
  }
}

// A program stopped while the platform saved: the calls before went through, the call it stopped at
// and every statement and call after it fail.
TEST_F(DocumentObjects, AProgramStoppedAtADmCallDoesNothingFromThatCallOn) {
  // The stop is placed at the second DM call from here. NewDocument's save uses the first call and
  // succeeds, and the folder save reaches the second and is refused. From then on even plain SQL
  // and the delete fail.
  sim->Hooks().StopAtDmCallNumber(sim->Hooks().DmCallsMade() + 2);
  auto saved = NewDocument(main, QStringLiteral("Saved"));
  EXPECT_NE(saved->Number(), 0);
  auto folder = main->NewFolder();
  folder->SetName(QStringLiteral("Stopped"));
  EXPECT_FALSE(folder->Save(3));
  EXPECT_EQ(folder->ErrorInfo().Number, SimHooks::kDmCallRefused);
  EXPECT_NE(Run(QStringLiteral("SELECT 1 FROM DOCSADM.PROFILE")).Execute, 0);
  EXPECT_FALSE(saved->Delete(3));
  EXPECT_EQ(saved->ErrorInfo().Number, SimHooks::kDmCallRefused);
}

TEST_F(DocumentObjects, ChangedProfileUpdatesOnlyWhatChanged) {
  auto profile = NewDocument(main, QStringLiteral("Draft"));
  // The clock moves a day after creation, so the expected row can show LAST_EDIT_DATE taking the
  // new time while CREATION_DATE keeps the first.
  sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0), Qt::LocalTime); };
  auto reopened = main->OpenProfile(profile->Number());
  reopened->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Final"));
  ASSERT_TRUE(reopened->Save(3)) << reopened->ErrorInfo().Text.toStdString();
  EXPECT_EQ(
      Rows(QStringLiteral("MAINLIB"),
           QStringLiteral(
               "SELECT DOCNAME, LAST_EDIT_DATE, CREATION_DATE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
               .arg(profile->Number())),
      QStringLiteral("Final|2026-12-12 08:00:00|2026-12-11 09:30:00"));
}

// A reopened profile writes a column only when its value is other than the one read: a value set again,
// or set away and back, writes nothing; an empty text set to NULL is written. Once saved, the profile
// holds what it read back, where NULL is an empty text again.
TEST_F(DocumentObjects, ReopenedProfileWritesOnlyValuesOtherThanTheOnesRead) {
  // Each case applies Edit twice to the same reopened object, with the clock moved forward before
  // each save. Saved is the row after the first save, and SavedAgain is the row after the second.
  struct Case {
    const char* What;
    std::function<void(const dm::DmColumnsPtr&)> Edit;
    const char* Saved;       // DOCNAME|CUSTOM1|LAST_EDIT_DATE after the save
    const char* SavedAgain;  // the same after the same edit and a save on the next day
  };
  // The inner lambda captures column and value by copy, so it can be stored in a Case and run
  // after set has returned.
  const auto set = [](const char* column, const QVariant& value) {
    return [=](const dm::DmColumnsPtr& columns) { columns->Item(QLatin1String(column))->SetValue(value); };
  };
  // Row of a fresh document whose reopen-and-save wrote nothing: an empty CUSTOM1 and the creation
  // time as LAST_EDIT_DATE.
  const char* untouched = "Draft||2026-12-11 09:30:00";
  const std::vector<Case> cases = {
      {"name set again", set("DOCNAME", QStringLiteral("Draft")), untouched, untouched},
      {"name set away and back",
       [&](const dm::DmColumnsPtr& columns) {
         set("DOCNAME", QStringLiteral("Other"))(columns);
         set("DOCNAME", QStringLiteral("Draft"))(columns);
       },
       untouched, untouched},
      {"empty text set again", set("CUSTOM1", QStringLiteral("")), untouched, untouched},
      {"empty text set to NULL",
       [](const dm::DmColumnsPtr& columns) { columns->Item(QStringLiteral("CUSTOM1"))->SetNull(); },
       "Draft|<null>|2026-12-12 08:00:00", "Draft|<null>|2026-12-13 07:00:00"},
      {"empty text given a value", set("CUSTOM1", QStringLiteral("X")), "Draft|X|2026-12-12 08:00:00",
       "Draft|X|2026-12-12 08:00:00"},
      {"name changed", set("DOCNAME", QStringLiteral("Final")), "Final||2026-12-12 08:00:00",
       "Final||2026-12-12 08:00:00"},
  };
  // COALESCE shows a NULL CUSTOM1 as <null>, so NULL can be told apart from empty text, which
  // prints as nothing between the bars.
  const QString select = QStringLiteral(
      "SELECT DOCNAME, COALESCE(CUSTOM1, '<null>'), LAST_EDIT_DATE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1");
  // In the NULL case, SavedAgain moves to the third day because after the first save the profile
  // holds empty text again, so NULL differs once more and is written. In the "X" case the second
  // save writes nothing and keeps the second day.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The clock is reset for each case because the previous case left it on the third day. Each
    // document must be created on the first day for untouched to match.
    sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0), Qt::LocalTime); };
    const int number = NewDocument(main, QStringLiteral("Draft"))->Number();
    sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0), Qt::LocalTime); };
    auto reopened = main->OpenProfile(number);
    c.Edit(reopened->Columns());
    ASSERT_TRUE(reopened->Save(3)) << reopened->ErrorInfo().Text.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), select.arg(number)), QLatin1String(c.Saved));
    sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 13), QTime(7, 0, 0), Qt::LocalTime); };
    // The same object is edited again, so the second comparison is against what the first save
    // left in it, not against the first read.
    c.Edit(reopened->Columns());
    ASSERT_TRUE(reopened->Save(3)) << reopened->ErrorInfo().Text.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), select.arg(number)), QLatin1String(c.SavedAgain));
  }
}

// A column object is the profile's own column: asked for by name or by position it is one object, what
// is set through it is saved, and one taken before a save shows what the save stored.
TEST_F(DocumentObjects, ColumnObjectsShareTheProfilesValues) {
  auto profile = main->NewProfile(QStringLiteral("DEF_PROF"));
  auto columns = profile->Columns();
  // These objects are taken before the save and never fetched again. The checks after the save
  // show they see the number and value the save stored.
  const auto number = columns->Item(QStringLiteral("DOCNUM"));
  const auto client = columns->Item(QStringLiteral("client_id"));
  // Position 2 and the name " DOCNAME " with spaces give the same object, so the name is matched
  // after trimming.
  EXPECT_EQ(columns->Item(2), columns->Item(QStringLiteral(" DOCNAME ")));
  columns->Item(2)->SetValue(QStringLiteral("Shared"));
  columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
  columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
  columns->Item(QStringLiteral("MATTER_ID"))->SetValue(QStringLiteral("0001"));
  client->SetValue(QStringLiteral("1002"));
  ASSERT_TRUE(profile->Save(3)) << profile->ErrorInfo().Text.toStdString();
  EXPECT_EQ(profile->Name(), QStringLiteral("Shared"));
  EXPECT_EQ(number->Value().toInt(), profile->Number());
  EXPECT_EQ(client->Value().toString(), QStringLiteral("1002"));
  // TYPIST_ID was never set, yet after the save it reads DMADMIN, the value the save filled in.
  EXPECT_EQ(columns->Item(QStringLiteral("TYPIST_ID"))->Value().toString(), QStringLiteral("DMADMIN"));
  EXPECT_FALSE(columns->Item(QStringLiteral("NO_SUCH_COLUMN")));
  // Positions run from 1 to Count(), so one past the last gives null, just as an unknown name does
  // above.
  EXPECT_FALSE(columns->Item(columns->Count() + 1));
}

TEST_F(DocumentObjects, NewPublicFolderWritesProfileFolderAndRootRows) {
  auto folder = NewFolder(main, QStringLiteral("Clients"), true);
  ASSERT_GT(folder->Number(), 0);
  const QString n = QString::number(folder->Number());
  // The three rows share one DOCNUMBER. APPLICATION holds kFolderApplicationId rather than the
  // FOLDER code, DESCRIPTION holds the second name, and DISPLAYNAME holds the name.
  EXPECT_EQ(
      Rows(QStringLiteral("MAINLIB"),
           QStringLiteral(
               "SELECT P.APPLICATION, P.ITEM_TYPE, F.DESCRIPTION, R.DISPLAYNAME FROM DOCSADM.PROFILE P, "
               "DOCSADM.FOLDER F, DOCSADM.ROOT_OBJECT R "
               "WHERE F.DOCNUMBER = P.DOCNUMBER AND R.DOCNUMBER = P.DOCNUMBER AND P.DOCNUMBER = ") +
               n),
      QStringLiteral("%1|F|Clients (second)|Clients").arg(kFolderApplicationId));
  // Creating the folder logs exactly one activity row, of the type expected here.
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"),
                 QStringLiteral("SELECT ACTIVITY_TYPE FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = ") + n),
            QStringLiteral("45"));
  auto reopened = main->OpenFolder(folder->Number());
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->IsPublic());
  EXPECT_EQ(reopened->SecondName(), QStringLiteral("Clients (second)"));
  EXPECT_EQ(reopened->Profile()->Number(), folder->Number());
  // Saving the folder as not public removes its ROOT_OBJECT row. The whole table is counted
  // because this is the only folder.
  reopened->SetPublic(false);
  ASSERT_TRUE(reopened->Save(3));
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ROOT_OBJECT")),
            QStringLiteral("0"));
  // A plain document's number does not open as a folder; the result is null.
  EXPECT_FALSE(main->OpenFolder(NewDocument(main, QStringLiteral("Not a folder"))->Number()));
}

TEST_F(DocumentObjects, FilingLinksItemsIntoTheFoldersChain) {
  auto folder = NewFolder(main, QStringLiteral("Acme"));
  auto sub = NewFolder(main, QStringLiteral("Contracts"));
  auto doc1 = NewDocument(main, QStringLiteral("Offer"));
  auto doc2 = NewDocument(main, QStringLiteral("Acceptance"));
  // Items added before a save are written by that save. doc2 is added after it and needs the
  // second save.
  ASSERT_TRUE(folder->AddDocument(doc1));
  ASSERT_TRUE(folder->AddSubFolder(sub));
  ASSERT_TRUE(folder->Save(3)) << folder->ErrorInfo().Text.toStdString();
  ASSERT_TRUE(folder->AddDocument(doc2));
  ASSERT_TRUE(folder->Save(3));
  // A folder cannot be filed as its own subfolder.
  EXPECT_FALSE(folder->AddSubFolder(folder));
  // The rows are ordered by SYSTEM_ID, and the checks below expect that order to be Offer,
  // Contracts, Acceptance.
  const QString items =
      Rows(QStringLiteral("MAINLIB"),
           QStringLiteral("SELECT SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, ISFIRST, \"NEXT\", LIBRARY, "
                          "PARENT_LIBRARY FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 ORDER BY SYSTEM_ID")
               .arg(folder->Number()));
  const QStringList rows = items.split(u';');
  ASSERT_EQ(rows.size(), 3) << items.toStdString();
  const QStringList first = rows[0].split(u'|');
  const QStringList second = rows[1].split(u'|');
  const QStringList third = rows[2].split(u'|');
  // mid(1) skips the row's own SYSTEM_ID. The first item has ISFIRST Y and NEXT pointing at the
  // second row's SYSTEM_ID, and LIBRARY and PARENT_LIBRARY are 0 because everything is in this
  // library.
  EXPECT_EQ(first.mid(1),
            (QStringList{QString::number(doc1->Number()), QStringLiteral("Offer"), QStringLiteral("D"),
                         QStringLiteral("Y"), second[0], QStringLiteral("0"), QStringLiteral("0")}));
  // mid(2, 4) takes DISPLAYNAME, NODE_TYPE, ISFIRST and NEXT: the subfolder is not first and links
  // on to the third row.
  EXPECT_EQ(second.mid(2, 4),
            (QStringList{QStringLiteral("Contracts"), QStringLiteral("F"), QStringLiteral("N"), third[0]}));
  // The last item is not first, and NEXT 0 ends the chain.
  EXPECT_EQ(third.mid(4, 2), (QStringList{QStringLiteral("N"), QStringLiteral("0")}));
  // The two filtered activity types are each logged three times over this test's filing.
  EXPECT_EQ(
      Rows(QStringLiteral("MAINLIB"),
           QStringLiteral(
               "SELECT ACTIVITY_TYPE, COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE ACTIVITY_TYPE IN (46, 47) "
               "GROUP BY ACTIVITY_TYPE ORDER BY ACTIVITY_TYPE")),
      QStringLiteral("46|3;47|3"));
  auto documents = folder->Documents();
  ASSERT_EQ(documents->Count(), 2);
  EXPECT_EQ(documents->Item(1)->Name(), QStringLiteral("Offer"));
  EXPECT_EQ(documents->Item(2)->Name(), QStringLiteral("Acceptance"));
  ASSERT_EQ(folder->SubFolders()->Count(), 1);
  EXPECT_EQ(folder->SubFolders()->Item(1)->Name(), QStringLiteral("Contracts"));
  // ParentFolders finds the folder from the document's side through the same FOLDER_ITEM rows.
  auto parents = doc2->ParentFolders();
  ASSERT_EQ(parents->Count(), 1);
  EXPECT_EQ(parents->Item(1)->Number(), folder->Number());

  // Taking the middle item out keeps the chain whole.
  ASSERT_TRUE(folder->RemoveSubFolder(sub));
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"),
                 QStringLiteral("SELECT DISPLAYNAME, ISFIRST, \"NEXT\" FROM DOCSADM.FOLDER_ITEM "
                                "WHERE PARENT = %1 ORDER BY SYSTEM_ID")
                     .arg(folder->Number())),
            QStringLiteral("Offer|Y|%1;Acceptance|N|0").arg(third[0]));
  // Removing the same subfolder again is refused because it is no longer filed.
  EXPECT_FALSE(folder->RemoveSubFolder(sub));

  // A program stopped at a statement takes nothing out after it.
  sim->Hooks().StopAtStatementNumber(sim->Hooks().StatementsSent() + 1);
  EXPECT_NE(Run(QStringLiteral("SELECT 1 FROM DOCSADM.PROFILE")).Execute, 0);
  EXPECT_FALSE(folder->RemoveDocument(doc2));
  EXPECT_EQ(folder->ErrorInfo().Number, SimHooks::kDmCallRefused);
  // 1 << 30 is 1073741824, far beyond the statements this test sends, so the reads after it go
  // through.
  sim->Hooks().StopAtStatementNumber(1 << 30);
  // Both documents are still filed, so the refused removal changed nothing.
  EXPECT_EQ(folder->Documents()->Count(), 2);
}

TEST_F(DocumentObjects, FilingAcrossLibrariesWritesTheMirrorRow) {
  auto folder = NewFolder(main, QStringLiteral("Shared"));
  auto doc = NewDocument(other, QStringLiteral("Remote memo"));
  ASSERT_TRUE(folder->AddDocument(doc));
  ASSERT_TRUE(folder->Save(3)) << folder->ErrorInfo().Text.toStdString();
  const QString mainRow =
      Rows(QStringLiteral("MAINLIB"),
           QStringLiteral("SELECT F.SYSTEM_ID, R.LIBRARY_NAME FROM DOCSADM.FOLDER_ITEM F, "
                          "DOCSADM.REMOTE_LIBRARIES R WHERE R.SYSTEM_ID = F.LIBRARY AND F.PARENT = %1")
               .arg(folder->Number()));
  // The MAINLIB row's LIBRARY is a REMOTE_LIBRARIES key naming OTHERLIB, where the document lives.
  ASSERT_TRUE(mainRow.endsWith(QLatin1String("|OTHERLIB"))) << mainRow.toStdString();
  const QString mainId = mainRow.section(u'|', 0, 0);
  // The mirror row in OTHERLIB has the same PARENT number. Its PARENT_LIBRARY resolves to MAINLIB,
  // LIBRARY is 0 because the document is local there, VERSION_TYPE is R, and REMOTE_SYSTEM_ID
  // points back at the MAINLIB row's SYSTEM_ID.
  EXPECT_EQ(
      Rows(QStringLiteral("OTHERLIB"),
           QStringLiteral("SELECT F.DOCNUMBER, R.LIBRARY_NAME, F.LIBRARY, F.VERSION_TYPE, "
                          "F.REMOTE_SYSTEM_ID, F.ISFIRST FROM DOCSADM.FOLDER_ITEM F, "
                          "DOCSADM.REMOTE_LIBRARIES R WHERE R.SYSTEM_ID = F.PARENT_LIBRARY AND F.PARENT = %1")
               .arg(folder->Number())),
      QStringLiteral("%1|MAINLIB|0|R|%2|Y").arg(QString::number(doc->Number()), mainId));
  // Read from OTHERLIB, the mirror row lets the document find its parent folder in MAINLIB.
  auto parents = other->OpenProfile(doc->Number())->ParentFolders();
  ASSERT_EQ(parents->Count(), 1);
  EXPECT_EQ(parents->Item(1)->Library()->Name(), QStringLiteral("MAINLIB"));
  EXPECT_EQ(parents->Item(1)->Name(), QStringLiteral("Shared"));
  EXPECT_EQ(folder->Documents()->Item(1)->Library()->Name(), QStringLiteral("OTHERLIB"));
  // Removing the document deletes both the MAINLIB row and its mirror in OTHERLIB.
  ASSERT_TRUE(folder->RemoveDocument(doc));
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM")),
            QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("OTHERLIB"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM")),
            QStringLiteral("0"));
}

TEST_F(DocumentObjects, EffectiveRightsFollowSecurityRows) {
  auto doc = NewDocument(main, QStringLiteral("Secret"));
  auto trustees = doc->Trustees();
  ASSERT_TRUE(trustees);
  EXPECT_EQ(trustees->Count(), 0);
  EXPECT_EQ(trustees->EffectiveRights(QStringLiteral("MJONES"))->AccessRights(), 255);  // not secured
  UseLibrary(QStringLiteral("MAINLIB"));
  // SECURITY rows refer to the profile's SYSTEM_ID, not its document number, so that key is read
  // first.
  const QString thing =
      Scalar(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(doc->Number()));
  // Setting DEFAULT_RIGHTS and inserting SECURITY rows by plain SQL bypasses the DM objects. The
  // Trustees object taken before the inserts then counts three rows, so it does not keep a
  // snapshot.
  ASSERT_EQ(Run(QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = %1")
                    .arg(doc->Number()))
                .Execute,
            0);
  ASSERT_EQ(Run(QStringLiteral(
                    "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (21, 45, %1)")
                    .arg(thing))
                .Execute,
            0);
  ASSERT_EQ(Run(QStringLiteral(
                    "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (13, 127, %1)")
                    .arg(thing))
                .Execute,
            0);
  ASSERT_EQ(
      Run(QStringLiteral(
              "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (24, 16711680, %1)")
              .arg(thing))
          .Execute,
      0);
  EXPECT_EQ(trustees->Count(), 3);
  struct Case {
    const char* User;
    int Rights;
    bool MayModify;
  };
  // The expected values cover one user with 45 and no modify, one with 127 and modify, and two
  // users with 0. Among these cases only 127 allows modification.
  for (const Case& c : {Case{"JSMITH", 45, false}, Case{"MJONES", 127, true}, Case{"ALEE", 0, false},
                        Case{"TBROWN", 0, false}}) {
    auto rights = trustees->EffectiveRights(QString::fromUtf8(c.User));
    ASSERT_TRUE(rights) << c.User;
    EXPECT_EQ(rights->AccessRights(), c.Rights) << c.User;
    EXPECT_EQ(rights->MayModify(), c.MayModify) << c.User;
  }
  // An unknown user gives null rather than zero rights.
  EXPECT_FALSE(trustees->EffectiveRights(QStringLiteral("NOBODY")));
}

TEST_F(DocumentObjects, DeleteRefusesFullFoldersAndRemovesDocuments) {
  auto folder = NewFolder(main, QStringLiteral("Box"));
  auto doc = NewDocument(main, QStringLiteral("Letter"));
  // The result is not checked here; the Save below is what must succeed.
  folder->AddDocument(doc);
  ASSERT_TRUE(folder->Save(3));
  // A folder's profile cannot be deleted while the folder still holds an item.
  EXPECT_FALSE(folder->Profile()->Delete(3));
  // FailNextDelete refuses only the next delete, with error 77, so the retry below succeeds.
  sim->Hooks().FailNextDelete(77, QStringLiteral("refused"));
  EXPECT_FALSE(doc->Delete(3));
  EXPECT_EQ(doc->ErrorInfo().Number, 77);
  // Deleting the document also removes its FOLDER_ITEM link. That empties the folder, so the
  // folder's delete below is allowed.
  ASSERT_TRUE(doc->Delete(3)) << doc->ErrorInfo().Text.toStdString();
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM")),
            QStringLiteral("0"));
  EXPECT_TRUE(folder->Profile()->Delete(3));
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE")),
            QStringLiteral("0"));
}

// Two workstations delete the same profile: the second one's delete finds nothing and is refused,
// so that each can tell whether it removed the document.
TEST_F(DocumentObjects, DeletingAProfileAnotherObjectDeletedIsRefused) {
  auto doc = NewDocument(main, QStringLiteral("Letter"));
  // Both objects refer to the same number. Once one of them deletes it, the other's delete finds
  // no row and reports kErrNotFound.
  auto other = main->OpenProfile(doc->Number());
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->Delete(3));
  EXPECT_FALSE(doc->Delete(3));
  EXPECT_EQ(doc->ErrorInfo().Number, dmsim::kErrNotFound);
}

// A folder or a profile another workstation removed while this one held it open is not written again
// by a save: the save is refused as not found, and nothing of it comes back (no FOLDER row without
// its profile, no link into a folder that is gone), on either engine.
TEST_F(DocumentObjects, SavingWhatAnotherWorkstationRemovedIsRefused) {
  // Each pair holds a pointer to the fixture member, which SetUp has already filled, hence
  // *library below.
  for (const auto& [library, name] : {std::pair{&main, "MAINLIB"}, std::pair{&oracle, "ORALIB"}}) {
    SCOPED_TRACE(name);
    const QString lib = QString::fromLatin1(name);
    auto folder = NewFolder(*library, QStringLiteral("Gone"));
    auto doc = NewDocument(*library, QStringLiteral("Memo"));
    auto held = (*library)->OpenFolder(folder->Number());
    ASSERT_TRUE(held);
    UseLibrary(lib);
    // Both rows are deleted behind the held object's back, as another workstation would.
    for (const char* table : {"PROFILE", "FOLDER"})
      ASSERT_EQ(Run(QStringLiteral("DELETE FROM DOCSADM.%1 WHERE DOCNUMBER = %2")
                        .arg(QLatin1String(table), QString::number(folder->Number())))
                    .Execute,
                0);
    // Adding succeeds in memory; only the save finds that the folder is gone.
    ASSERT_TRUE(held->AddDocument(doc));
    EXPECT_FALSE(held->Save(3));
    EXPECT_EQ(held->ErrorInfo().Number, dmsim::kErrNotFound);
    // The refused save put back neither a FOLDER row nor an item filed under the vanished folder.
    EXPECT_EQ(
        Rows(
            lib,
            QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE DOCNUMBER = %1").arg(folder->Number())),
        QStringLiteral("0"));
    EXPECT_EQ(Rows(lib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1")
                            .arg(folder->Number())),
              QStringLiteral("0"));

    // A second object deletes the document. The edit made through the first object is then refused
    // on save and does not bring the PROFILE row back.
    auto other = (*library)->OpenProfile(doc->Number());
    ASSERT_TRUE(other->Delete(3));
    doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Memo 2"));
    EXPECT_FALSE(doc->Save(3));
    EXPECT_EQ(doc->ErrorInfo().Number, dmsim::kErrNotFound);
    EXPECT_EQ(
        Rows(lib,
             QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(doc->Number())),
        QStringLiteral("0"));
  }
}

// NewDocument never sets ABSTRACT, and on the Oracle library the count of 1 shows it is stored as
// NULL.
TEST_F(DocumentObjects, OracleLibraryKeepsEmptyTextAsNull) {
  auto doc = NewDocument(oracle, QStringLiteral("Oracle doc"));
  ASSERT_GT(doc->Number(), 0);
  EXPECT_EQ(
      Rows(QStringLiteral("ORALIB"),
           QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE ABSTRACT IS NULL AND DOCNUMBER = %1")
               .arg(doc->Number())),
      QStringLiteral("1"));
}

// The item type and the security flag are saved like user columns but are not offered for copying.
TEST_F(DocumentObjects, PlatformKeptColumnsAreNotCopyable) {
  auto doc = NewDocument(main, QStringLiteral("Kept"));
  const auto columns = doc->Columns();
  // Each of these columns has non-zero flags and no validation flag, unlike CUSTOM1, whose flags
  // are 0.
  for (const char* name : {"ITEM_TYPE", "$DEFAULT_RIGHTS", "SECURITY", "STATUS"}) {
    SCOPED_TRACE(name);
    const auto column = columns->Item(QLatin1String(name));
    ASSERT_TRUE(column);
    EXPECT_NE(column->Flags(), 0);
    EXPECT_FALSE(column->ValidationFlag());
  }
  EXPECT_EQ(columns->Item(QStringLiteral("CUSTOM1"))->Flags(), 0);
  // A value set through SECURITY is stored in PROFILE.DEFAULT_RIGHTS, as the query below reads.
  columns->Item(QStringLiteral("SECURITY"))->SetValue(1);
  ASSERT_TRUE(doc->Save(3));
  EXPECT_EQ(Rows(QStringLiteral("MAINLIB"),
                 QStringLiteral("SELECT DEFAULT_RIGHTS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                     .arg(doc->Number())),
            QStringLiteral("1"));
}

TEST_F(DocumentObjects, SearchFormColumnsAndPickerAnswer) {
  auto search = main->NewSearch(QStringLiteral("QBE_DEF"));
  ASSERT_TRUE(search);
  EXPECT_EQ(search->SearchFormName(), QStringLiteral("QBE_DEF"));
  auto columns = search->FormColumns();
  ASSERT_TRUE(columns);
  ASSERT_EQ(columns->Count(), 7);
  EXPECT_EQ(columns->Item(2)->Name(), QStringLiteral("AUTHOR_ID"));
  // SqlInfo names the PROFILE column and, after ';', the PEOPLE column whose code is shown for it.
  EXPECT_EQ(columns->Item(2)->SqlInfo(), QStringLiteral("DOCSADM.PROFILE.AUTHOR;DOCSADM.PEOPLE.USER_ID"));
  EXPECT_EQ(columns->Item(7)->TypeCode(), 4);
  // An unknown search form gives null rather than an empty search.
  EXPECT_FALSE(main->NewSearch(QStringLiteral("NO_FORM")));

  auto doc = NewDocument(main, QStringLiteral("Picked"));
  auto picker = sim->CreateDocumentPicker();
  picker->SetTitle(QStringLiteral("Pick"));
  // Show fails while nothing has been set to pick. Once PickedDocuments lists a library and
  // number, Show succeeds and Picked returns that document as a profile with its columns.
  EXPECT_FALSE(picker->Show());
  sim->Hooks().PickedDocuments = {{QStringLiteral("MAINLIB"), doc->Number()}};
  ASSERT_TRUE(picker->Show());
  ASSERT_EQ(picker->Picked()->Count(), 1);
  EXPECT_EQ(picker->Picked()->Item(1)->Columns()->Item(QStringLiteral("APP_ID"))->Value().toString(),
            QStringLiteral("WORDPROC"));
}

}  // namespace
}  // namespace amb::dmsim::test
