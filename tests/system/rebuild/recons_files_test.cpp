// The rebuild of small data files described in the dictionary: compaction, keys of every
// index with each record's own number, re-linking of chains, files refused before anything is
// touched, and a rebuild stopped at every one of its writes.
#include <sys/wait.h>
#include <unistd.h>

#include "recons_fixture.h"
#include "support/faulty_files.h"
#include "support/planted_files.h"

namespace ky {
namespace {

using testing::Pad;

DictLigne L(const char* var, char type, int width) {
  DictLigne l;
  l.nom = var;
  l.variable = var;
  l.type = type;
  l.total = width;
  l.longueur = width;
  return l;
}

const char kSup[] = "*SUP*";

class ReconsFiles : public testing::ReconsTest {
 protected:
  void SetUp() override {
    ReconsTest::SetUp();
    DictFichier art{"ART",
                    true,
                    64,
                    {L("CODE", 'A', 6), L("NOM", 'A', 30), L("LST", 'L', 20)},
                    {{"ART", 'P', 6, "[[CODE,_,_]]"},
                     {"ARTN", 'S', 10, "[[NOM,1,10]]"},
                     {"ARTL", 'S', 4, "[[LST,_,4]]"}}};
    Dictionnaire::Get().EcritFichier(art);
  }
  void DeclareArt() {
    nf_ = Declare("Art", 64);
    art_ = Tree("Art", 6, "P");
    artn_ = Tree("ArtN", 10, "S");
    artl_ = Tree("ArtL", 4, "S");
  }
  static std::string Art(const std::string& code, const std::string& nom, const std::string& l) {
    return Pad(Pad(code, 6) + Pad(nom, 30) + Pad(l, 20), 64);
  }
  void Write(const std::vector<std::string>& recs) {
    for (std::size_t i = 0; i < recs.size(); ++i) {
      rf_.EcrireFichier(nf_, static_cast<std::int32_t>(i + 1), Pad(recs[i], 64));
    }
  }
  ResultatRecons Run(std::vector<std::string> names = {"01ART.DAT"}) {
    return ReconstruitFichiers(names, suivi_, nullptr);
  }
  std::int16_t nf_ = 0, art_ = 0, artn_ = 0, artl_ = 0;
};

TEST_F(ReconsFiles, DeletedRecordsGoAndEveryIndexTakesTheNewNumbers) {
  DeclareArt();
  const std::string a = Art("A1", "ALPHA", "[p,q]"), b = Art("B2", "BETA", "[]");
  Write({kSup, a, kSup, b});
  const ResultatRecons r = Run();
  ASSERT_TRUE(r.refus.empty()) << r.refus[0];
  EXPECT_EQ(r.fichiers, 1);
  EXPECT_EQ(Records(nf_), (std::vector<std::string>{a, b}));
  EXPECT_EQ(ReadAll("01/01Art.Dat").size(), 128u);
  using E = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(Entries(art_), (E{{"A1    ", 1}, {"B2    ", 2}}));
  EXPECT_EQ(Entries(artn_), (E{{"ALPHA     ", 1}, {"BETA      ", 2}}));
  EXPECT_EQ(Entries(artl_), (E{{"p   ", 1}, {"q   ", 1}}));
  EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                      " Nb Enregist Supprimés Déplacés en Fin de Fichier et à Nil 2"_cp),
            lines_.end());
  // The next record of the primary index is NbEnr + 1, with no free number left.
  std::int32_t e = 0;
  KyBa().Ins(art_, "C3", e);
  EXPECT_EQ(e, 3);
  // No work file or journal is left.
  for (const auto& f : std::filesystem::directory_iterator(Path("01"))) {
    EXPECT_EQ(f.path().string().find(".Rcs"), std::string::npos) << f.path();
  }
  EXPECT_FALSE(std::filesystem::exists(Path("01/Recons.Jnl")));
}

TEST_F(ReconsFiles, CompactionCases) {
  const std::string a = Art("A1", "ALPHA", ""), b = Art("B2", "BETA", "");
  const std::string nul(64, '\0');
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    const char* shown;  // the count of deleted records
    bool gap;           // an anomaly names the empty records met
  } cases[] = {
      {"no deletion", {a, b}, {a, b}, " 0", false},
      {"all deleted", {kSup, kSup}, {}, " 2", false},
      {"empty file", {}, {}, " 0", false},
      {"empty record in the middle", {a, nul, b}, {a, b}, " 0", true},
      {"empty records at the end", {a, nul, nul}, {a}, " 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeclareArt();
    Write(c.before);
    lines_.clear();
    const std::size_t anomalies = Anomalies().size();
    const ResultatRecons r = Run();
    ASSERT_TRUE(r.refus.empty());
    EXPECT_EQ(Records(nf_), c.after);
    EXPECT_EQ(lines_[2], " Nb Enregist Supprimés Déplacés en Fin de Fichier et à Nil"_cp + c.shown);
    EXPECT_EQ(Anomalies().size() > anomalies, c.gap);
    EXPECT_EQ(Entries(art_).size(), c.after.size());
    rf_.FermeTout();
    std::filesystem::remove(Path("01/01Art.Dat"));
    for (const char* t : {"01/01Art.Dab", "01/01ArtN.Dab", "01/01ArtL.Dab"}) {
      std::filesystem::remove(Path(t));
    }
    kys_->OuvS();
  }
}

TEST_F(ReconsFiles, FilesThatCannotBeRebuiltAreLeftAloneWithTheirReason) {
  DeclareArt();
  Write({kSup, Art("A1", "ALPHA", "")});
  const std::string before = ReadAll("01/01Art.Dat");
  // Unknown in the dictionary, under all four names.
  ResultatRecons r = Run({"01ZZZ.DAT"});
  ASSERT_EQ(r.refus.size(), 1u);
  EXPECT_EQ(r.refus[0], "01ZZZ Ou ZZZ Fichier Inconnu dans Fic.dat ");
  // A record length in the dictionary other than the declared one.
  DictFichier art{"ART", true, 32, {L("CODE", 'A', 6)}, {{"ART", 'P', 6, "[[CODE,_,_]]"}}};
  Dictionnaire::Get().EcritFichier(art);
  r = Run();
  ASSERT_EQ(r.refus.size(), 1u);
  EXPECT_NE(r.refus[0].find("Longueur d'Enregistrement de 01ART.DAT"), std::string::npos);
  // A key description that names no field.
  art = {"ART", true, 64, {L("CODE", 'A', 6)}, {{"ART", 'P', 6, "[[CODX,_,_]]"}}};
  Dictionnaire::Get().EcritFichier(art);
  r = Run();
  ASSERT_EQ(r.refus.size(), 1u);
  EXPECT_EQ(r.refus[0], "B-Arbre ART : CODX Inconnue");
  EXPECT_EQ(r.fichiers, 0);
  EXPECT_EQ(ReadAll("01/01Art.Dat"), before);
}

// Header ENT (32): CODE 6, PREM 3, DERN 3; lines LIG (16): AR 3, AV 3, TXT 10, chained.
class ReconsChains : public testing::ReconsTest {
 protected:
  void SetUp() override {
    ReconsTest::SetUp();
    Dictionnaire& d = Dictionnaire::Get();
    d.EcritFichier({"ENT",
                    true,
                    32,
                    {L("CODE", 'A', 6), L("PREM", 'E', 3), L("DERN", 'E', 3)},
                    {{"ENT", 'P', 6, "[[CODE,_,_]]"}}});
    d.EcritFichier({"LIG",
                    true,
                    16,
                    {L("AR", 'E', 3), L("AV", 'E', 3), L("TXT", 'A', 10)},
                    {{"LIG", 'S', 10, "[[TXT,_,_]]"}}});
    d.EcritChainage({"LIG", 1, 4, "ENT", 7, 10});
    ent_ = Declare("Ent", 32);
    lig_ = Declare("Lig", 16);
    tent_ = Tree("Ent", 6, "P");
    tlig_ = Tree("Lig", 10, "S");
  }
  static std::string H(const std::string& code, int first, int last) {
    return Pad(Pad(code, 6) + PackLink(first) + PackLink(last), 32);
  }
  static std::string Li(int back, int next, const std::string& txt) {
    return Pad(PackLink(back) + PackLink(next) + Pad(txt, 10), 16);
  }
  std::int16_t ent_ = 0, lig_ = 0, tent_ = 0, tlig_ = 0;
};

TEST_F(ReconsChains, LinesComeBackNumberedByHeaderAndOrphansAreDroppedAndCounted) {
  // H1 has lines 3 then 1; H2 none; a deleted header; H3 line 4; line 2 is on no chain.
  const std::vector<std::string> heads = {H("H1", 3, 1), H("H2", 0, 0), kSup, H("H3", 4, 4)};
  for (std::size_t i = 0; i < heads.size(); ++i) {
    rf_.EcrireFichier(ent_, static_cast<std::int32_t>(i + 1), Pad(heads[i], 32));
  }
  const std::vector<std::string> lines = {Li(3, 0, "UN-B"), Li(0, 0, "ORPHELINE"), Li(0, 1, "UN-A"),
                                          Li(0, 0, "TROIS")};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rf_.EcrireFichier(lig_, static_cast<std::int32_t>(i + 1), lines[i]);
  }
  // Chosen alone, the line file is rebuilt with its header.
  const ResultatRecons r = ReconstruitFichiers({"01LIG.DAT"}, suivi_, nullptr);
  ASSERT_TRUE(r.refus.empty()) << r.refus[0];
  EXPECT_EQ(r.fichiers, 1);
  const std::string none = "   ";
  EXPECT_EQ(Records(ent_), (std::vector<std::string>{H("H1", 1, 2), H("H2", 0, 0), H("H3", 3, 3)}));
  EXPECT_EQ(Records(lig_), (std::vector<std::string>{Pad(none + PackLink(2) + Pad("UN-A", 10), 16),
                                                     Pad(PackLink(1) + none + Pad("UN-B", 10), 16),
                                                     Pad(none + none + Pad("TROIS", 10), 16)}));
  using E = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(Entries(tent_), (E{{"H1    ", 1}, {"H2    ", 2}, {"H3    ", 3}}));
  EXPECT_EQ(Entries(tlig_), (E{{"TROIS     ", 3}, {"UN-A      ", 1}, {"UN-B      ", 2}}));
  EXPECT_NE(Anomalies().find("Lignes Hors Chaînage Supprimées de 01LIG.Dat : 1"_cp),
            std::string::npos)
      << Anomalies();
}

// The rebuild stopped before each of its writes, flushes and renames: every file is whole,
// old or new, at once; the next taking of the company finishes or drops the work so that
// data file and indexes agree.
TEST_F(ReconsFiles, StoppedAtEveryStepEachFileIsWholeAndTheRecoveryMakesThemAgree) {
  DeclareArt();
  std::vector<std::string> recs;
  for (int i = 0; i < 9; ++i) {
    recs.push_back(i % 3 == 0 ? std::string(kSup)
                              : Art("C" + std::to_string(i), "NOM" + std::to_string(i % 7),
                                    "[x" + std::to_string(i % 4) + "]"));
  }
  Write(recs);
  const std::vector<std::string> files = {"01/01Art.Dat", "01/01Art.Dab", "01/01ArtN.Dab",
                                          "01/01ArtL.Dab"};
  rf_.FermeTout();
  auto snap = [&] {
    std::vector<std::string> s;
    for (const std::string& f : files) s.push_back(ReadAll(f));
    return s;
  };
  const std::vector<std::string> old = snap();
  auto restore = [&] {
    for (std::size_t i = 0; i < files.size(); ++i) WriteAll(files[i], old[i]);
    for (const auto& f : std::filesystem::directory_iterator(Path("01"))) {
      if (f.path().extension() == ".Rcs" || f.path().filename() == "Recons.Jnl") {
        std::filesystem::remove(f.path());
      }
    }
  };
  constexpr int kFinished = 3, kStopped = 1;
  struct Stop {};  // not an error any layer handles: the run ends there, as at a power cut
  // Declares the files as the application does and runs the rebuild, stopped before its k-th
  // write, flush or rename (k = 0: never); then every channel is closed, as at a new start.
  auto run = [&](int k) {
    int step = 0;
    RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t) {
      if (++step == k) throw Stop{};
      return false;
    });
    int where = kFinished;
    try {
      KyBa::DeclarationSeule(true);
      DeclareArt();
      kys_->OuvS();
      ReconstruitFichiers({"01ART.DAT"}, {}, nullptr);
    } catch (const Stop&) {
      where = kStopped;
    }
    RecordFileService::SetWriteFault({});
    KyBa::DeclarationSeule(false);
    rf_.FermeTout();
    return where;
  };
  ASSERT_EQ(run(0), kFinished);
  const std::vector<std::string> fresh = snap();
  ASSERT_NE(fresh[0], old[0]);
  for (std::size_t i = 1; i < files.size(); ++i) ASSERT_NE(fresh[i], old[i]) << files[i];
  restore();
  int k = 1;
  for (;; ++k) {
    if (run(k) == kFinished) break;
    std::vector<std::string> now = snap();
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(now[i] == old[i] || now[i] == fresh[i]) << "step " << k << " " << files[i];
    }
    KyDec().DirEnt() = Path("01/");
    RepriseReconsEntreprise();
    rf_.FermeTout();
    now = snap();
    EXPECT_TRUE(now == old || now == fresh) << "step " << k;
    for (const auto& f : std::filesystem::directory_iterator(Path("01"))) {
      EXPECT_NE(f.path().extension(), ".Rcs") << "step " << k;
    }
    restore();
  }
  EXPECT_GT(k, 10);
}

// The same rebuild in a child process killed at each change of the disk in turn (a write, a sync
// of a file or a folder, a rename, a removal), through the file layer: the next taking of the
// company leaves the data file and its indexes all old or all new, and nothing of the work.
TEST_F(ReconsFiles, KilledAtEveryChangeOfTheDiskTheNextStartLeavesAllOldOrAllNew) {
  DeclareArt();
  std::vector<std::string> recs;
  for (int i = 0; i < 9; ++i) {
    recs.push_back(i % 3 == 0 ? std::string(kSup)
                              : Art("K" + std::to_string(i), "NOM" + std::to_string(i % 5),
                                    "[y" + std::to_string(i % 3) + "]"));
  }
  Write(recs);
  const std::vector<std::string> files = {"01/01Art.Dat", "01/01Art.Dab", "01/01ArtN.Dab",
                                          "01/01ArtL.Dab"};
  rf_.FermeTout();
  auto snap = [&] {
    std::vector<std::string> s;
    for (const std::string& f : files) s.push_back(ReadAll(f));
    return s;
  };
  const std::vector<std::string> old = snap();
  auto rebuild = [&] {
    KyBa::DeclarationSeule(true);
    DeclareArt();
    kys_->OuvS();
    ReconstruitFichiers({"01ART.DAT"}, {}, nullptr);
    KyBa::DeclarationSeule(false);
    rf_.FermeTout();
  };
  rebuild();
  const std::vector<std::string> fresh = snap();
  ASSERT_NE(fresh[0], old[0]);
  int k = 0;
  for (;; ++k) {
    SCOPED_TRACE("killed after change " + std::to_string(k));
    for (std::size_t i = 0; i < files.size(); ++i) WriteAll(files[i], old[i]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      testing::ScopedFiles layer;
      layer->CutAfter(k, testing::FaultyFiles::Cut::Kill, Path("01"));
      rebuild();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    KyDec().DirEnt() = Path("01/");
    RepriseReconsEntreprise();
    DeclareArt();  // the application's next start
    rf_.FermeTout();
    const std::vector<std::string> now = snap();
    EXPECT_TRUE(now == old || now == fresh);
    for (const auto& f : std::filesystem::directory_iterator(Path("01"))) {
      EXPECT_NE(f.path().extension(), ".Rcs");
      EXPECT_NE(f.path().filename(), "Maj.Jnl");
    }
    if (WIFEXITED(status)) break;  // the rebuild ended before its k-th change
    ASSERT_TRUE(WIFSIGNALED(status));
    if (HasFailure()) return;
  }
  EXPECT_GT(k, 10);
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// A journal planted in the company folder names files outside it, or a work file that is not
// the one beside its target: it is refused whole, and no file of it is renamed or deleted.
TEST_F(ReconsFiles, APlantedJournalIsRefusedWhole) {
  std::filesystem::create_directories(Path("ailleurs"));
  const std::string victime = Path("ailleurs/victime.txt");
  const std::string sien = Path("01/01Art.Dat");
  struct Cas {
    std::string nom;
    std::vector<std::pair<std::string, std::string>> paires;
  };
  const Cas cas[] = {
      {"a target in another folder", {{victime + ".Rcs", victime}}},
      {"a way out of the folder",
       {{Path("01/../ailleurs/victime.txt.Rcs"), Path("01/../ailleurs/victime.txt")}}},
      {"a work file that is another file", {{victime, sien}}},
      {"a sound pair then a stray one", {{sien + ".Rcs", sien}, {victime + ".Rcs", victime}}},
      {"a link of the folder leading out",
       {{Path("01/lien/victime.txt.Rcs"), Path("01/lien/victime.txt")}}},
  };
  std::filesystem::create_directory_symlink(Path("ailleurs"), Path("01/lien"));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    WriteAll("ailleurs/victime.txt", "a garder");
    WriteAll("ailleurs/victime.txt.Rcs", "remplacement");
    WriteAll("01/01Art.Dat", "donnees");
    WriteAll("01/01Art.Dat.Rcs", "travail");
    std::string jnl;
    for (const auto& [travail, cible] : c.paires) jnl += Pad(travail + "\t" + cible, 1024);
    jnl += Pad("FIN", 1024);
    WriteAll("01/Recons.Jnl", jnl);
    std::string refus;
    EXPECT_EQ(RepriseRecons(JournalRecons(Path("01/")), {}, &refus), 0);
    EXPECT_NE(refus.find("Hors du Dossier de l'Entreprise"), std::string::npos) << refus;
    EXPECT_EQ(ReadAll("ailleurs/victime.txt"), "a garder");
    EXPECT_EQ(ReadAll("ailleurs/victime.txt.Rcs"), "remplacement");
    EXPECT_EQ(ReadAll("01/01Art.Dat"), "donnees");
    EXPECT_EQ(ReadAll("01/01Art.Dat.Rcs"), "travail");
  }
  // The journal of a rebuild is still finished.
  WriteAll("01/Recons.Jnl", Pad(sien + ".Rcs\t" + sien, 1024) + Pad("FIN", 1024));
  EXPECT_EQ(RepriseRecons(JournalRecons(Path("01/"))), 1);
  EXPECT_EQ(ReadAll("01/01Art.Dat"), "travail");
  EXPECT_FALSE(std::filesystem::exists(Path("01/Recons.Jnl")));
}

// Each way a journal can be planted: refused with its name and said in the anomalies, no file
// renamed or deleted anywhere, and never waiting on a FIFO.
TEST_F(ReconsFiles, EveryPlantingIsRefusedAndNothingIsTouched) {
  using namespace ky::testing;
  std::filesystem::create_directories(Path("ailleurs"));
  const std::string jnl = JournalRecons(Path("01/"));
  for (Planted p : kEveryPlanting) {
    SCOPED_TRACE(PlantedName(p));
    WriteAll("ailleurs/victime.txt", "a garder");
    WriteAll("ailleurs/victime.txt.Rcs", "remplacement");
    WriteAll("01/01Art.Dat", "donnees");
    WriteAll("01/01Art.Dat.Rcs", "travail");
    switch (p) {
      case Planted::Absolute:
        WriteAll("01/Recons.Jnl",
                 Pad(Path("ailleurs/victime.txt.Rcs") + "\t" + Path("ailleurs/victime.txt"), 1024) +
                     Pad("FIN", 1024));
        break;
      case Planted::DotDot:
        WriteAll(
            "01/Recons.Jnl",
            Pad("../ailleurs/victime.txt.Rcs\t../ailleurs/victime.txt", 1024) + Pad("FIN", 1024));
        break;
      case Planted::ThroughLink:
        std::filesystem::create_symlink(Path("ailleurs/victime.txt"), Path("01/01Lien.Dat"));
        WriteAll("01/01Lien.Dat.Rcs", "remplacement");
        WriteAll("01/Recons.Jnl", Pad("01Lien.Dat.Rcs\t01Lien.Dat", 1024) + Pad("FIN", 1024));
        break;
      case Planted::FileIsLink:
        WriteAll("ailleurs/Recons.Jnl", Pad("01Art.Dat.Rcs\t01Art.Dat", 1024) + Pad("FIN", 1024));
        PlantLink(jnl, Path("ailleurs/Recons.Jnl"));
        break;
      case Planted::Fifo:
        PlantFifo(jnl);
        break;
    }
    const auto tree = [&] {
      return std::make_pair(TreeNoFollow(Path("01")), TreeNoFollow(Path("ailleurs")));
    };
    const auto before = tree();
    EXPECT_TRUE(EndsWithoutWaiting([&] { RepriseRecons(jnl, {Path("01/01Art.Dat.Rcs")}); }));
    std::string refus;
    EXPECT_EQ(RepriseRecons(jnl, {Path("01/01Art.Dat.Rcs")}, &refus), 0);
    EXPECT_EQ(refus.rfind("Journal de Reconstruction " + jnl + " Refus\xE9 : ", 0), 0u) << refus;
    EXPECT_NE(refus.find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos) << refus;
    EXPECT_NE(Anomalies().find(refus), std::string::npos);
    EXPECT_EQ(tree(), before);
    std::filesystem::remove(jnl);
    std::filesystem::remove(Path("01/01Lien.Dat"));
    std::filesystem::remove(Path("01/01Lien.Dat.Rcs"));
  }
}

// A rebuild's journal names its files by their names in the company folder alone.
TEST_F(ReconsFiles, TheJournalNamesItsFilesByNameAlone) {
  WriteAll("01/01Art.Dat", "donnees");
  WriteAll("01/01Art.Dat.Rcs", "travail");
  // The journal as it stands when the work file is renamed over its target.
  std::string journal;
  RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t offset, std::size_t) {
    if (offset == -3 && path.ends_with("/01Art.Dat")) journal = ReadAll("01/Recons.Jnl");
    return false;
  });
  Remplacements r(JournalRecons(Path("01/")));
  r.Ajoute(Path("01/01Art.Dat.Rcs"), Path("01/01Art.Dat"));
  r.Valide();
  RecordFileService::SetWriteFault({});
  EXPECT_EQ(journal, Pad("01Art.Dat.Rcs\t01Art.Dat", 1024) + Pad("FIN", 1024));
  EXPECT_EQ(ReadAll("01/01Art.Dat"), "travail");
}

}  // namespace
}  // namespace ky
