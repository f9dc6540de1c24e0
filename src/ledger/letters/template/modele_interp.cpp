// The interpreter of one template line: the commands read from left to right, each checked,
// carried out and replaced by its output; the line printed in segments of print modes at the end.
#include <cmath>
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/letters/template/modele.h"
#include "ledger/letters/template/modele_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

constexpr char kMarque = '\x02';    // frames a print mode code inside an interpreted line
constexpr int kCodesParLigne = 99;  // a printed line holds at most 100 segments

// A line fault: the message, and the line stops there.
struct Faute {
  std::string message;
};

// A value put into a letter: trailing filler removed and no control character left, so that no
// value can carry a print mode marker into the line.
std::string Valeur(std::string_view v) {
  std::string out;
  for (unsigned char c : KyNbCh::FRD(v)) {
    if (c >= 32) out += static_cast<char>(c);
  }
  return out;
}

std::string DateCourte(const std::string& texte) {
  return KyNbCh::FRD(std::string_view(texte)).empty() ? std::string()
                                                      : DateService().DateCourte(texte);
}

// The element's code: the element itself, or the first element of an element that is a list.
std::string CodeDe(BracketListService& bl, const std::string& e) {
  if (bl.EstListe(e)) {
    std::string premier;
    bl.ElemListe(e, 1, premier);
    return premier;
  }
  return e;
}

// The printer command @I<a>@: the markers of its codes.
std::string CommandeI(const std::string& commande, const std::string& a, int& codes) {
  BracketListService bl;
  bool ok = false;
  const std::int32_t pos = bl.VerifList(a, ok);
  if (!ok) {
    throw Faute{"Erreur au" + std::string(pos < 0 ? "" : " ") + std::to_string(pos) +
                " ème Caractère de "_cp + a};
  }
  const std::string liste_codes = KyImp().ListeCodeImp();
  std::string out;
  const std::int32_t n = bl.NbListe(a);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string e;
    bl.ElemListe(a, i, e);
    const std::string code = CodeDe(bl, e);
    if (!bl.DansList(liste_codes, code)) {
      throw Faute{"Code Imprimante Inconnu : <" + code + "> Dans @" + commande + "@"};
    }
    if (++codes > kCodesParLigne) {
      throw Faute{"Plus de " + std::to_string(kCodesParLigne) + " Codes Imprimante Dans la Ligne"};
    }
    out += kMarque + code + kMarque;
  }
  return out;
}

}  // namespace

namespace modele {

bool NombreEnTete(std::string_view s, double& x) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const std::size_t debut = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t chiffres = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  bool vu = i > chiffres;
  if (i < s.size() && s[i] == '.') {
    const std::size_t apres = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    vu = vu || i > apres;
  }
  x = vu ? std::strtod(std::string(s.substr(debut, i - debut)).c_str(), nullptr) : 0.0;
  return std::isfinite(x);
}

bool EntierBorne(std::string_view s, std::int64_t min, std::int64_t max, std::int32_t& n) {
  double x = 0;
  if (!NombreEnTete(s, x)) return false;
  x = KyNbCh::FA(x, 0);
  if (x < static_cast<double>(min) || x > static_cast<double>(max)) return false;
  n = static_cast<std::int32_t>(x);
  return true;
}

}  // namespace modele

void InterpLigne(CgData& d, const std::string& Ligne, bool Brut, bool Imprimer, bool SansCodes,
                 std::string& Resultat, bool& Correct, std::string& Erreur) {
  const CgBuffers& b = d.buf;
  ContexteCourrier& cc = Courrier();
  std::string resultat;
  std::string_view reste = Ligne;
  // Literal text of a printed line loses its control characters: a marker comes only from a
  // printer command.
  auto texte = [&](std::string_view t) {
    if (!Imprimer) {
      resultat.append(t);
      return;
    }
    for (unsigned char c : t) {
      if (c >= 32) resultat += static_cast<char>(c);
    }
  };
  int codes = 0;
  try {
    for (std::size_t ouvre; (ouvre = reste.find('@')) != std::string_view::npos;) {
      const std::size_t ferme = reste.find('@', ouvre + 1);
      if (ferme == std::string_view::npos) throw Faute{"Une Ligne Est Mal Parenthesée En @"_cp};
      texte(reste.substr(0, ouvre));
      const std::string commande(reste.substr(ouvre + 1, ferme - ouvre - 1));
      const std::string lettre =
          commande.empty()
              ? std::string()
              : std::string(
                    1, static_cast<char>(std::toupper(static_cast<unsigned char>(commande[0]))));
      const std::string a = commande.empty() ? std::string() : commande.substr(1);
      const std::string telle = "@" + commande + "@";
      std::string sortie;
      if (lettre == "I") {
        sortie = CommandeI(commande, a, codes);
        if (!Imprimer) sortie = SansCodes ? std::string() : telle;
      } else if (lettre == "F") {
        std::string v;
        if (a == "DATE") {
          v = DateCourte(cc.DateCourrier);
        } else if (a == "ECHVAL") {
          v = DateCourte(cc.DateEchVal);
        } else if (a == "NCPT") {
          v = b.NCPC;
        } else if (a == "NOMCPT") {
          v = b.NOMPC;
        } else if (a == "MT") {
          double mt = 0;
          modele::NombreEnTete(cc.MontantCourrier, mt);
          v = Trim(KyNbCh::FormatNum(mt, 2, 30, true));
        } else if (a == "PIECE") {
          v = cc.PieceCourrier;
        } else if (a == "CRSOC") {
          v = b.CRSOC;
        } else if (a.size() == 5 && a.compare(0, 4, "CADR") == 0 && a[4] >= '1' && a[4] <= '7') {
          const std::string* adr[] = {&b.CADR1, &b.CADR2, &b.CADR3, &b.CADR4,
                                      &b.CADR5, &b.CADR6, &b.CADR7};
          v = *adr[a[4] - '1'];
        } else if (!a.empty() && a[0] == 'P') {
          std::int32_t n = 0;
          if (!modele::EntierBorne(std::string_view(a).substr(1), 0, modele::kLignePageMax, n)) {
            throw Faute{"Numéro de Ligne Incorrect : "_cp + a};
          }
          if (Imprimer) modele::Position(d, n);
        } else if (a.compare(0, 3, "CPT") == 0) {
          std::string l = TrimBlanksEnd(a.substr(3));
          for (char& c : l) {
            if (c == ';') c = ',';
          }
          BracketListService bl;
          bool ok = false;
          bl.VerifList(l, ok);
          if (!ok) throw Faute{l + " Liste Incorrecte "};
          if (bl.NbListe(l) != 2) throw Faute{l + " Nombre d'Argument différent de 2"_cp};
          std::string e1, e2;
          bl.ElemListe(l, 1, e1);
          bl.ElemListe(l, 2, e2);
          std::int32_t derniere = 0, reprise = 0;
          // The last line of the extract on a page and the line it goes on at: lines of a page.
          if (!modele::EntierBorne(e1, 1, modele::kLignePageMax, derniere) ||
              !modele::EntierBorne(e2, 1, modele::kLignePageMax, reprise)) {
            throw Faute{l + " Numéro de Ligne Incorrect"_cp};
          }
          if (Imprimer && !Brut) EdtCptCour(d, cc.MvtsChoisis, derniere, reprise);
        } else {
          throw Faute{"Donnée Fichier Inconnue : "_cp + a};
        }
        sortie = Brut ? telle : Valeur(v);
      } else {
        throw Faute{"Le Code Commande est Inconnu : " + lettre + " Devant " + a};
      }
      resultat += sortie;
      reste = reste.substr(ferme + 1);
    }
  } catch (const Faute& f) {
    Correct = false;
    Erreur = f.message;
    return;
  }
  texte(reste);
  if (Imprimer) {
    modele::ImprimeSegments(resultat);
  } else {
    Resultat = resultat;
  }
  Correct = true;
}

}  // namespace ky
