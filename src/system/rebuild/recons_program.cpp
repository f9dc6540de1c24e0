// The program "Reconstruction des B-Arbres": the choice of the data files, their rebuild on
// screen, and the notices. It runs inside the start and end notices of updating programs; a
// run that rebuilt every data file of the application removes the company's rebuild mark.
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/rebuild/Reconstruction.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

std::string Upper(std::string s) {
  KyNbCh::MinMaj(s);
  return s;
}

// Work files of the rebuild in a folder.
void Travaux(const std::string& dir, std::vector<std::string>& out) {
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() > 4 && Upper(n.substr(n.size() - 4)) == ".RCS") out.push_back(e.path().string());
  }
}

// The shared message box and choice lists, or ones made here.
std::string Message(const std::string& g, const std::string& t, const std::string& m) {
  KyDec kd;
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  return AsText(
      CallByNameV(box, "Message",
                  {Value(g), Value(t), Value(m), Value(std::string()), Value(std::int64_t{0})}));
}

// The main window, whose caption the entry screens and the choice lists write.
Control& Principale() {
  KyDec kd;
  if (auto* c = dynamic_cast<Control*>(kd.FApp().get())) return *c;
  return *Display::Get().MainWindow();
}

// The choice of the files to rebuild. The list takes the whole window and its title is the
// window's caption: it is given the header line of every screen (title, working date and
// company in use), and the program's title is put back once the list is closed.
std::string Selection(const std::string& files, const std::string& mode, const std::string& lec) {
  KyDec kd;
  KySaisie ks;
  const std::string titre = Principale().caption;
  ks.Titre("Choix des Fichiers dont les B-Arbres sont à Reconstruire"_cp);
  const std::string entete = Principale().caption;
  Principale().caption = titre;
  const ObjectRef choix = kd.DllChoix() ? kd.DllChoix() : std::make_shared<KyChoix>();
  std::vector<Value> written;
  CallByNameV(choix, "SelectListe",
              {Value(entete), Value("[[G,40,Fichiers de Données Ouverts]]"_cp), Value(files),
               Value(mode), Value(lec), Value(false)},
              &written);
  Principale().caption = titre;
  return written.size() > 4 ? AsText(written[4]) : std::string("[]");
}

}  // namespace

int RepriseReconsEntreprise() {
  KyDec kd;
  std::vector<std::string> orphelins;
  Travaux(kd.DirEnt(), orphelins);
  Travaux(kd.DirFich(), orphelins);
  const int placed = RepriseRecons(JournalRecons(kd.DirEnt()), orphelins);
  // Work files of a run stopped before its journal are never dropped without a word.
  int dropped = 0;
  for (const std::string& o : orphelins) dropped += std::filesystem::exists(o) ? 0 : 1;
  if (dropped > placed) {
    SystemFileService().Anomalie(
        "Fichiers de Travail d'une Reconstruction Interrompue "
        "Supprimés :"_cp +
            " " + std::to_string(dropped - placed),
        "ReConsBA", false);
  }
  return placed;
}

void ReConsBA() {
  KyDec kd;
  RecordFileService rf;
  KySaisie ks;
  Dictionnaire& d = Dictionnaire::Get();
  const int repris = RepriseReconsEntreprise();
  if (repris > 0) {
    SystemFileService().Anomalie("Reconstruction Interrompue Achevée : "_cp +
                                     std::to_string(repris) + " Fichiers Remis en Place",
                                 "ReConsBA", true);
  }
  ks.EffaceEcran(false);
  ks.Titre("Reconstruction des B-Arbres");
  ks.DimensionFeuille(25, 80);

  // The data files open for the application: not the companies' file, not the dictionary.
  BracketListService bl;
  const std::string declared = rf.ListeFichOuv("F");
  std::vector<std::string> offered;
  const std::int64_t n = bl.NbListe(declared);
  for (std::int64_t i = 1; i <= n; ++i) {
    const std::string row = bl.ProList(declared, i);
    const std::string name = bl.ProList(row, 1);
    const std::int16_t c = rf.NoFichier(name);
    if (Upper(name) == "ENT.DAT" || c == d.NFFic || c == d.NFLfic || c == d.NFDom || c == d.NFBa ||
        c == d.NFChain) {
      continue;
    }
    offered.push_back(name);
  }
  std::string files = "[";
  std::string all = "[";
  for (std::size_t i = 0; i < offered.size(); ++i) {
    files += std::string(i ? "," : "") + "[" + EscapeListText(offered[i]) + "]";
    all += std::string(i ? "," : "") + std::to_string(i + 1);
  }
  files += "]";
  all += "]";
  // After an interrupted update every file starts selected.
  std::string mode = kd.MarqueRecons() == "O" ? "S" : "N";
  const std::string chosen = Selection(files, mode, mode == "S" ? all : "[]");
  if (bl.NbListe(chosen) == 0) return;
  std::vector<std::string> names;
  const std::int64_t nc = bl.NbListe(chosen);
  for (std::int64_t i = 1; i <= nc; ++i) {
    const std::int64_t line = AsLong(Value(bl.ProList(chosen, i)));
    if (line >= 1 && line <= static_cast<std::int64_t>(offered.size())) {
      names.push_back(offered[static_cast<std::size_t>(line - 1)]);
    }
  }
  ks.EffaceEcran(false);
  ks.Titre("Reconstruction des B-Arbres des Fichiers Sélectionnés"_cp);

  std::int32_t lp = 0;
  SuiviRecons suivi;
  suivi.ligne = [&](const std::string& c, const std::string& t) { ks.AffLig(c, t, lp); };
  suivi.progres = [&](const std::string& t) { ks.Affiche(lp, 1, "N", t); };
  suivi.morceau = [&](const std::string& t) { ks.Aff("N", t); };
  ResultatRecons res;
  {
    UpdateNotices notices;
    res = ReconstruitFichiers(names, suivi, kd.DllApl());
    // Every file of the application rebuilt: the indexes agree with the data again.
    if (res.refus.empty() && names.size() == offered.size()) SystemFileService().FinRecons();
  }
  if (!res.refus.empty()) {
    std::string m;
    for (const std::string& r : res.refus) m += r + "@";
    Message("Probleme", "Fichiers Non Reconstruits", m);
  }
  Message("Information", "Travaux post-reconstruction",
          "Attention veuillez vérifier qu'il n'existe pas un programme spécifique à exécuter "
          "(ex en compta Reconstruction de l'Index des Pièces, raccourci @RIP@)"_cp);
}

}  // namespace ky
