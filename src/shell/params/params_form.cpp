// The system parameters form on the entry surface: the nine text boxes, the file picker button,
// the font sample, the list of specific applications and the two buttons, visited in the order
// they stand on screen.
#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "shell/backup/Sauvegardes.h"
#include "shell/params/ParamSysteme.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/KYAffichage.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {

namespace {

enum class Stop {
  CE,
  RA,
  RF,
  Parcourir,
  TP,
  ExPolice,
  NPIAA,
  TAS,
  MGI,
  CAS,
  NAS,
  Enregistrement,
  Abandon
};
// The focus follows the form from top to bottom, left to right, the two buttons last.
constexpr std::array<Stop, 13> kFocusOrder = {
    Stop::CE,     Stop::RA,  Stop::RF,  Stop::Parcourir, Stop::TP,  Stop::ExPolice,
    Stop::NPIAA,  Stop::TAS, Stop::MGI, Stop::CAS,       Stop::NAS, Stop::Enregistrement,
    Stop::Abandon};

std::size_t PlaceOf(Stop s) {
  return static_cast<std::size_t>(std::find(kFocusOrder.begin(), kFocusOrder.end(), s) -
                                  kFocusOrder.begin());
}

enum class Move { Next, Previous, First, Save, Abandon, Close, Stay, Press };

constexpr std::int16_t kTab = 9, kEsc = 27, kLeft = 37, kRight = 39, kShiftTab = 1009;

// Lines of the entry surface and columns of the form.
constexpr int kLineCE = 1, kLineRA = 4, kLineRF = 7, kLineParcourir = 8, kLineTP = 10,
              kLineSample = 13, kLineNPIAA = 15, kLineMGI = 17, kLineCAS = 19, kLineCodes = 20,
              kLineButtons = 22;
constexpr int kColParcourir = 26, kColLabTPI = 2, kColSample = 20, kColCodes = 42,
              kColEnregistrement = 20, kColAbandon = 45;
constexpr int kFormColumns = 96, kPathColumns = 90;

// `focus`: the button Enter presses (empty: the box's own choice).
std::string Message(const std::string& type, const std::string& title, const std::string& text,
                    const std::string& focus = "") {
  KyDec kd;
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  return AsText(
      CallByNameV(box, "Message",
                  {Value(type), Value(title), Value(text), Value(focus), Value(std::int64_t{0})}));
}

class Form {
 public:
  Form() : v_(LitParSyst()) {
    float size = 0;
    if (TaillePoliceValide(v_.tp, size)) sample_ = size;  // the change event of the load
  }

  bool Run() {
    KyDec kd;
    Draw();
    std::size_t i = 0;
    for (int guard = 0; guard < 100000; ++guard) {
      const Move m = Visit(kFocusOrder[i]);
      switch (m) {
        case Move::Next:
          i = (i + 1) % kFocusOrder.size();
          break;
        case Move::Previous:
          i = i == 0 ? kFocusOrder.size() - 1 : i - 1;
          break;
        case Move::First:
          i = 0;
          break;
        case Move::Stay:
          break;
        case Move::Press:
          if (kFocusOrder[i] == Stop::Enregistrement) {
            if (Save()) return true;
            if (!AppDirOk()) i = PlaceOf(Stop::RA);
          }
          if (kFocusOrder[i] == Stop::Abandon) return CloseWarning();
          if (kFocusOrder[i] == Stop::Parcourir) Browse();
          if (kFocusOrder[i] == Stop::ExPolice) i = (i + 1) % kFocusOrder.size();
          break;
        case Move::Save:
          if (Save()) return true;
          if (!AppDirOk()) i = PlaceOf(Stop::RA);
          break;
        case Move::Abandon:
        case Move::Close:
          return CloseWarning();
      }
      if (kd.AbandonSaisie()) return CloseWarning();
    }
    return CloseWarning();
  }

 private:
  void Draw() {
    KySaisie ks;
    ks.EffaceEcran(false);
    ks.Titre("Paramètre du Système K-Y"_cp);
    ks.DimensionFeuille(kLineButtons + 2, kFormColumns);
    // The two folders have their labels above their boxes, so that a long path fits whole: a
    // value is never cut to the width of its box.
    const auto path_length = [](const std::string& v) {
      return static_cast<int>(std::max<std::size_t>(kPathColumns, v.size()));
    };
    std::string fields = "[@NReDim";
    auto add = [&fields](const std::string& name, const std::string& label, int length,
                         const std::string& line) {
      fields += ",[" + name + "," + label + ",A," + std::to_string(length) + "," + line;
      if (line != "ML") fields += ",1," + std::to_string(label.size() + 1);
      fields += "]";
    };
    add("CE", "Code Entreprise en Cours", 8, std::to_string(kLineCE));
    add("RA", "", path_length(v_.ra), std::to_string(kLineRA));
    add("RF", "", path_length(v_.rf), std::to_string(kLineRF));
    add("TP", "Taille d'Affichage de la Police", 8, std::to_string(kLineTP));
    add("NPIAA", "Nombre de Pages Imprimante Avant Attente", 8, std::to_string(kLineNPIAA));
    add("TAS", "Temps d'attente en Secondes", 8, "ML");
    add("MGI", "Marge Gauche en Impression pour Perforation en Centimètres"_cp, 8,
        std::to_string(kLineMGI));
    add("CAS", "Code et Nom de l'Application Spécifique"_cp, 8, std::to_string(kLineCAS));
    add("NAS", "", 26, "ML");
    fields += "]";
    ks.Affiche(kLineRA - 1, 2, "N", "Répertoire de l'Application"_cp);
    ks.Affiche(kLineRF - 1, 2, "N", "Répertoire des Fichiers"_cp);
    ks.Mates(fields);
    ShowValues();
    ks.Affiche(kLineTP + 1, kColLabTPI, "N", LabTPI());
    ks.Affiche(kLineCodes, kColCodes, "N", kCodesAplSpecif);
    DrawSample();
    DrawButtons(nullptr);
  }

  void ShowValues() {
    KySaisie ks;
    ks.ConsDon("RA", v_.ra);
    ks.ConsDon("CE", v_.ce);
    ks.ConsDon("RF", v_.rf);
    ks.ConsDon("TP", v_.tp);
    ks.ConsDon("NPIAA", v_.npiaa);
    ks.ConsDon("TAS", v_.tas);
    ks.ConsDon("CAS", v_.cas);
    ks.ConsDon("NAS", v_.nas);
    ks.ConsDon("MGI", v_.mgi);
  }

  // The nominal size of the screen, with the screen's size in pixels.
  static std::string LabTPI() {
    KyDec kd;
    Display& d = Display::Get();
    const long w = std::lround(d.ScreenWidth() / kd.TPx());
    const long h = std::lround(d.ScreenHeight() / kd.TPy());
    return TexteNombre(KYAffichage().TaillePoliceImplicite()) +
           " Est la Taille Nominale d'après la Définition de l'Ecran ("_cp + std::to_string(w) +
           " x " + std::to_string(h) + ")";
  }

  void DrawSample(bool focused = false) {
    KySaisie ks;
    ks.EffaceLignes(kLineSample - 1, kLineSample + 1);
    std::string text = "Système K-Y"_cp;
    if (sample_ > 0) text += "   (taille " + TexteNombre(sample_) + ")";
    ks.Affiche(kLineSample, kColSample, focused ? "Bleu" : "N",
               focused ? "> " + text + " <" : text);
  }

  void DrawButtons(const Stop* focused) {
    KySaisie ks;
    auto button = [&](int line, int col, Stop s, const std::string& caption) {
      const bool on = focused != nullptr && *focused == s;
      ks.Affiche(line, static_cast<std::int16_t>(col), on ? "Bleu" : "N",
                 on ? "> " + caption + " <" : "[ " + caption + " ]");
    };
    ks.EffaceLigne(kLineParcourir);
    ks.EffaceLigne(kLineButtons);
    button(kLineParcourir, kColParcourir, Stop::Parcourir, "Recherche des KyWin.dat");
    button(kLineButtons, kColEnregistrement, Stop::Enregistrement, "Enregistrement");
    button(kLineButtons, kColAbandon, Stop::Abandon, "Abandon");
  }

  // The key that ended a field or came on a button, as a move of the focus.
  static Move KeyMove(std::int16_t key) {
    KyDec kd;
    if (EstAbandon(key)) return kd.AbandonSaisie() ? Move::Close : Move::Stay;
    if (key == kd.CR() || key == kTab || key == kd.FB() || key == kRight) return Move::Next;
    if (key == kd.FH() || key == kShiftTab || key == kLeft) return Move::Previous;
    if (key == kd.PH()) return Move::First;
    if (key == kd.F1()) return Move::Save;
    if (key == kEsc) return Move::Abandon;
    return Move::Stay;
  }

  Move Field(const std::string& name, std::string& value) {
    KySaisie ks;
    std::int16_t tr = 0;
    ks.Sai(name, value, tr);
    value = TrimBlanksEnd(value);
    return KeyMove(tr);
  }

  // The terminal's cursor stands on the first letter of the focused button's caption while it
  // waits, so that it never points at another button.
  static void CaretOn(Stop s) {
    int line = kLineButtons, col = kColEnregistrement;
    if (s == Stop::Parcourir) {
      line = kLineParcourir;
      col = kColParcourir;
    } else if (s == Stop::ExPolice) {
      line = kLineSample;
      col = kColSample;
    } else if (s == Stop::Abandon) {
      col = kColAbandon;
    }
    KySaisie ks;
    ControlRef caret = Display::Get().MainWindow()->Find("Caret");
    if (!caret) return;
    caret->left = ks.WinCol(static_cast<float>(col + 2));
    caret->top = ks.WinLigne(static_cast<float>(line));
    caret->width = KyDec().TPx() * 8;
    caret->insert_caret = false;
    caret->visible = true;
  }
  static void CaretOff() {
    if (ControlRef caret = Display::Get().MainWindow()->Find("Caret")) caret->visible = false;
  }

  Move Button(Stop s) {
    KySaisie ks;
    if (s == Stop::ExPolice) {
      DrawSample(true);
    } else {
      DrawButtons(&s);
    }
    CaretOn(s);
    std::string r;
    std::int16_t code = 0;
    ks.Saisie(r, code);
    CaretOff();
    if (s == Stop::ExPolice) {
      DrawSample(false);
    } else {
      DrawButtons(nullptr);
    }
    if (code == 0 && !KyDec().AbandonSaisie() && (r == " " || r == "\r")) return Move::Press;
    if (code == KyDec().CR()) return s == Stop::ExPolice ? Move::Next : Move::Press;
    return KeyMove(code);
  }

  Move Visit(Stop s) {
    switch (s) {
      case Stop::RA: {
        const Move m = Field("RA", v_.ra);
        if (m == Move::Close || m == Move::Stay || m == Move::Abandon || m == Move::Save) return m;
        return LeaveRA() ? m : Move::Stay;
      }
      case Stop::CE:
        return Field("CE", v_.ce);
      case Stop::RF: {
        const Move m = Field("RF", v_.rf);
        if (m != Move::Close && m != Move::Stay) LeaveRF();
        return m;
      }
      case Stop::TP: {
        const std::string before = v_.tp;
        const Move m = Field("TP", v_.tp);
        float size = 0;
        if (v_.tp != before && TaillePoliceValide(v_.tp, size)) {
          sample_ = size;
          DrawSample();
        }
        return m;
      }
      case Stop::NPIAA:
        return Field("NPIAA", v_.npiaa);
      case Stop::TAS:
        return Field("TAS", v_.tas);
      case Stop::CAS: {
        const std::string before = v_.cas;
        const Move m = Field("CAS", v_.cas);
        if (v_.cas != before) {
          v_.nas = NomAplSpecif(v_.cas, v_.nas);
          KySaisie().ConsDon("NAS", v_.nas);
        }
        return m;
      }
      case Stop::NAS:
        return Field("NAS", v_.nas);
      case Stop::MGI:
        return Field("MGI", v_.mgi);
      case Stop::Parcourir:
      case Stop::Enregistrement:
      case Stop::Abandon:
      case Stop::ExPolice:
        return Button(s);
    }
    return Move::Next;
  }

  // The application directory must exist: the next run starts from it. A folder that does not
  // exist is told and the field is edited again.
  bool LeaveRA() {
    v_.ra = AvecSeparateurFinal(v_.ra);
    KySaisie().ConsDon("RA", v_.ra);
    if (AppDirOk()) return true;
    TellAppDir();
    return false;
  }
  bool AppDirOk() const {
    return !TrimBlanksEnd(v_.ra).empty() &&
           RecordFileService().ExisteRep(AvecSeparateurFinal(v_.ra));
  }
  void TellAppDir() const {
    Message("Information", "Avertissement",
            "Le Répertoire de l'Application @ "_cp + v_.ra +
                "@ N'existe Pas. Tapez le Répertoire où l'Application est Installée"_cp);
  }

  // The files directory keeps a final separator; a folder that does not exist is told.
  void LeaveRF() {
    v_.rf = AvecSeparateurFinal(v_.rf);
    KySaisie().ConsDon("RF", v_.rf);
    if (!RecordFileService().ExisteRep(v_.rf)) {
      Message("Information", "Avertissement",
              "Le Répertoire des Fichiers @ "_cp + v_.rf +
                  "@ N'existe Pas. L'Application risque de ne pas Fonctionner");
    }
  }

  void Browse() {
    const std::string chosen =
        ExplorateurFichier("Tous Fichiers|*.*", KyDec().DirFich(), "KyWin.Dat");
    if (!chosen.empty() && RecordFileService().ExisteFichier(chosen)) {
      v_.rf = std::filesystem::path(chosen).parent_path().string() + "/";
    }
    Draw();  // the list used the window
  }

  // Writes the values; a failure is told and the form stays.
  bool Save() {
    if (!AppDirOk()) {
      TellAppDir();
      return false;
    }
    v_.ra = AvecSeparateurFinal(v_.ra);
    try {
      EnrParSyst(v_);
      return true;
    } catch (const KyError& e) {
      Message("Probleme", "Enregistrement des Paramètres non effectué"_cp,
              "Les Paramètres Système n'ont pas pu être @ Enregistrés@ : "_cp + e.Description());
      return false;
    }
  }

  // Leaving without saving: the user may still save; the form closes either way.
  bool CloseWarning() {
    // Enter on the question abandons, as the button that asked it says.
    const std::string answer =
        Message("Avertissement", "Enregistrement des Paramètres non effectué"_cp,
                "Les Modifications des Paramètres Système n'ont pas été @Enregistrées@. Pour les "
                "@Abandonner@, tapez @Annuler@ ; pour les Enregistrer, tapez @Ok@."_cp,
                "Annuler");
    return answer == "Ok" && Save();
  }

  ParamTextes v_;
  float sample_ = 0;
};

}  // namespace

bool FeuilleParametre() {
  HelpTopic aide("PARSYS");
  Form form;
  return form.Run();
}

}  // namespace ky
