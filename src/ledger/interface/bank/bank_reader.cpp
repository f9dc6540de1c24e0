// The reading of a bank statement: the file's bytes decoded, cut into lines and columns, each
// line turned into an operation (dates, label and its rules, amounts), the operations grouped
// with their detailed labels, then the names and VAT of the accounts the rules gave.
//
// A statement is read whole before anything is kept: a fault on any line refuses the file, and
// every faulty line is told (the first kMaxErreurs of them, then their count).
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <utility>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/codage_texte.h"
#include "platform/base/cp1252.h"
#include "platform/base/run_sort.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

constexpr std::size_t kMaxErreurs = 1000;

// The memory the ordering by label holds at most (MemoireTriReleve).
std::size_t g_memoireTri = std::size_t{8} << 20;

const std::string& kFichierVide = "Fichier Vide"_cp;
const std::string& kFichierBinaire = "Fichier Binaire ou non Texte : Relevé Illisible"_cp;
const std::string& kCodageMele =
    "Codage Mêlé : Octet Non UTF-8 dans un Relevé qui a aussi des Caractères UTF-8 (le Relevé "
    "doit être d'un seul Codage)"_cp;
const std::string& kColonnes = "Nombre de Colonnes Insuffisant"_cp;
const std::string& kMontant = "Montant non Numérique"_cp;
const std::string& kDate = "Date Invalide"_cp;
const std::string& kDateVal = "Date de Valeur Invalide"_cp;
const std::string& kTotalDebit = "Total des Débits Trop Grand (13 Chiffres au Plus)"_cp;
const std::string& kTotalCredit = "Total des Crédits Trop Grand (13 Chiffres au Plus)"_cp;

// Bytes that no text file holds: NUL and the control bytes but TAB, LF, FF, CR and the end-of-
// file mark of old editors (0x1A).
bool OctetBinaire(unsigned char c) {
  if (c >= 0x20 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x1A) return false;
  return true;
}

// Where a byte of the file stands: its line (from 1; LF, CR LF or CR end one) and its position in
// that line (from 1).
std::pair<std::int32_t, std::size_t> LigneDe(std::string_view brut, std::size_t position) {
  std::int32_t ligne = 1;
  std::size_t debut = 0;
  for (std::size_t i = 0; i < position && i < brut.size(); ++i) {
    if (brut[i] == '\r' && i + 1 < brut.size() && brut[i + 1] == '\n') continue;
    if (brut[i] == '\r' || brut[i] == '\n') {
      ++ligne;
      debut = i + 1;
    }
  }
  return {ligne, position - debut + 1};
}

// The cents of an amount column: blanks (and no-break blanks) ignored, a leading "+" dropped,
// the decimal separator of the bank's parameters. The other of "," and "." is a thousands
// separator where it stands before the decimal separator, or where each of its occurrences is
// followed by exactly three digits; elsewhere it is the decimal separator. An empty column is 0.
LectureMontant LitMontantBQ(std::string_view texte, const std::string& sepMt, std::int64_t& c) {
  std::string s;
  for (char ch : texte) {
    if (ch != ' ' && ch != '\t' && ch != '\xA0') s += ch;
  }
  c = 0;
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return LectureMontant::Ok;
  const char dec = sepMt == "." ? '.' : ',';
  const char mil = dec == ',' ? '.' : ',';
  const std::size_t posDec = s.rfind(dec);
  if (posDec != std::string::npos) {
    std::string t;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == mil && i < posDec) continue;
      t += s[i] == dec ? '.' : s[i];
    }
    s = std::move(t);
  } else if (s.find(mil) != std::string::npos) {
    bool milliers = true;
    for (std::size_t i = s.find(mil); i != std::string::npos; i = s.find(mil, i + 1)) {
      const std::size_t fin = i + 4;
      bool trois = fin <= s.size();
      for (std::size_t k = i + 1; trois && k < fin; ++k) trois = s[k] >= '0' && s[k] <= '9';
      if (!trois || (fin < s.size() && s[fin] != mil)) milliers = false;
    }
    std::string t;
    for (char ch : s) {
      if (ch == mil) {
        if (!milliers) t += '.';
      } else {
        t += ch;
      }
    }
    s = std::move(t);
  }
  return LitCentimes(s, c, FormeMontant::Fichier);
}

// The columns of a line, cut at the separator. A field that begins with a double quote runs to
// the closing one ("" inside stands for one quote) and may hold the separator. Then, as in every
// label the system lists, "[" becomes "{", "]" becomes "}" and double quotes are dropped.
std::vector<std::string> Colonnes(std::string_view ligne, const std::string& sep) {
  std::vector<std::string> cols;
  std::size_t i = 0;
  for (;;) {
    std::string f;
    if (i < ligne.size() && ligne[i] == '"') {
      ++i;
      while (i < ligne.size()) {
        if (ligne[i] == '"') {
          if (i + 1 < ligne.size() && ligne[i + 1] == '"') {
            f += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f += ligne[i++];
      }
    }
    const std::size_t fin = ligne.find(sep, i);
    f.append(ligne.substr(i, fin == std::string_view::npos ? std::string_view::npos : fin - i));
    std::string g;
    for (char ch : f) {
      if (ch == '"') continue;
      g += ch == '[' ? '{' : ch == ']' ? '}' : ch;
    }
    cols.push_back(std::move(g));
    if (fin == std::string_view::npos) break;
    i = fin + sep.size();
  }
  return cols;
}

struct Entree {
  LigneBQ l;
  std::string libelle;  // the label of the line
};

void Erreur(LectureReleve& r, std::size_t& nb, std::int32_t ligne, const std::string& message,
            const std::string& valeur) {
  ++nb;
  if (r.erreurs.size() < kMaxErreurs) r.erreurs.push_back({ligne, message, valeur});
}

}  // namespace

std::string ErreurReleve::Texte() const {
  std::string t;
  if (ligne > 0) t = "Ligne No " + std::to_string(ligne) + " - ";
  t += message;
  if (!valeur.empty()) t += " : .." + valeur + "..";
  return t;
}

std::string ErreurReleve::TexteEcran() const { return TexteErreurEcran(ligne, message, valeur); }

std::string DecodeReleve(std::string_view brut) {
  bool bom = brut.size() >= 3 && brut.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) brut.remove_prefix(3);
  // ASCII, or CP1252 already (a file mixing both is refused by its reader).
  if (CodageTexteFichier(brut).codage != CodageTexte::Utf8) return std::string(brut);
  iconv_t cd = iconv_open("CP1252//TRANSLIT", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return Utf8ToCp1252(brut);
  std::string out;
  out.resize(brut.size() + 16);
  char* in = const_cast<char*>(brut.data());
  std::size_t nin = brut.size();
  char* po = out.data();
  std::size_t nout = out.size();
  while (nin > 0) {
    if (iconv(cd, &in, &nin, &po, &nout) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      const std::size_t fait = static_cast<std::size_t>(po - out.data());
      out.resize(out.size() * 2);
      po = out.data() + fait;
      nout = out.size() - fait;
      continue;
    }
    // A character with no CP1252 form even transliterated: a "?" in its place.
    char32_t cp = 0;
    std::size_t n = DecodeUtf8(in, nin, cp);
    if (n == 0) n = 1;
    in += n, nin -= n;
    if (nout == 0) {
      const std::size_t fait = static_cast<std::size_t>(po - out.data());
      out.resize(out.size() * 2);
      po = out.data() + fait;
      nout = out.size() - fait;
    }
    *po++ = '?';
    --nout;
  }
  out.resize(static_cast<std::size_t>(po - out.data()));
  iconv_close(cd);
  return out;
}

namespace {

// The parameters and the file's bytes checked before anything is read: false (the fault in r)
// for parameters that cannot read a statement, a binary file or one of mixed encodings.
bool ControleReleve(const BanqueContexte& c, std::string_view brut, LectureReleve& r) {
  const std::string controle = ControleParamsBanque(c.banque);
  if (!controle.empty()) {
    r.erreurs.push_back({0, controle, ""});
    return false;
  }
  for (std::size_t i = 0; i < brut.size(); ++i) {
    if (OctetBinaire(static_cast<unsigned char>(brut[i]))) {
      r.erreurs.push_back({0, kFichierBinaire, ""});
      return false;
    }
  }
  // UTF-8 characters beside bytes that are not: no one reading gives the labels back.
  if (const CodageFichier codage = CodageTexteFichier(brut); codage.codage == CodageTexte::Mele) {
    const auto [ligne, position] = LigneDe(brut, codage.premierNonUtf8);
    char octet[8];
    std::snprintf(octet, sizeof octet, "%02X",
                  static_cast<unsigned char>(brut[codage.premierNonUtf8]));
    r.erreurs.push_back(
        {ligne, kCodageMele,
         "Octet " + std::string(octet) + " en Position " + std::to_string(position)});
    return false;
  }
  return true;
}

// The lines of a text one at a time, as views into it: LF, CR LF or CR ends one, a last line
// without its end is read too.
class DecoupeLignes {
 public:
  explicit DecoupeLignes(std::string_view t) : t_(t) {}
  bool Suivante(std::string_view& l) {
    if (pos_ >= t_.size()) return false;
    const std::size_t fin = t_.find_first_of("\r\n", pos_);
    ++numero_;
    if (fin == std::string_view::npos) {
      l = t_.substr(pos_);
      pos_ = t_.size();
      return true;
    }
    l = t_.substr(pos_, fin - pos_);
    pos_ = fin + (t_[fin] == '\r' && fin + 1 < t_.size() && t_[fin + 1] == '\n' ? 2 : 1);
    return true;
  }
  // The number of the line last given, from 1.
  std::int64_t Numero() const { return numero_; }

 private:
  std::string_view t_;
  std::size_t pos_ = 0;
  std::int64_t numero_ = 0;
};

// The operations ordered by their first label line: records of the operation's place (4 bytes)
// then that label, compared by the label alone (the sort keeps equal labels in statement order).
struct OrdreLibelle {
  bool operator()(std::string_view a, std::string_view b) const {
    return a.substr(4) < b.substr(4);
  }
  std::uint64_t Prefix(std::string_view r) const { return BytePrefix(r, 4); }
};

// The lines of the text counted; false (the fault in r) when none is written. The end-of-file
// mark of old editors ends the text.
bool CompteLignes(const std::string& texte, LectureReleve& r, std::int64_t& nbLignes) {
  nbLignes = 0;
  bool ecrite = false;  // a line not blank
  std::string_view derniere;
  for (DecoupeLignes d(texte); d.Suivante(derniere);) {
    ++nbLignes;
    if (!Trim(derniere).empty()) ecrite = true;
  }
  if (nbLignes > 0 && derniere == "\x1A") {
    --nbLignes;
    ecrite = false;
    std::string_view l;
    for (DecoupeLignes d(texte); !ecrite && d.Suivante(l) && d.Numero() <= nbLignes;) {
      ecrite = !Trim(l).empty();
    }
  }
  r.lignesFichier = static_cast<std::int32_t>(nbLignes);
  if (!ecrite) r.erreurs.push_back({0, kFichierVide, ""});
  return ecrite;
}

// A line's columns by their number from 1; one the line does not have is empty.
class ColonnesLigne {
 public:
  explicit ColonnesLigne(std::vector<std::string> cols) : cols_(std::move(cols)) {}
  const std::string& operator()(std::int32_t k) const {
    return k >= 1 && k <= static_cast<std::int32_t>(cols_.size()) ? cols_[k - 1] : vide_;
  }

 private:
  std::vector<std::string> cols_;
  std::string vide_;
};

// The faults of a reading: they are counted, the first ones kept.
struct FautesReleve {
  LectureReleve& r;
  std::size_t nb = 0;
  void operator()(std::int32_t ligne, const std::string& message, const std::string& valeur) {
    Erreur(r, nb, ligne, message, valeur);
  }
};

// The amounts of line `no`: `deb` the money received, `cred` the money paid, never below 0;
// false (told) when one cannot be read.
bool LitMontants(const ParamsBanque& p, const ColonnesLigne& col, std::int32_t no,
                 FautesReleve& fautes, std::int64_t& deb, std::int64_t& cred) {
  bool lu = true;
  auto lit = [&](std::int32_t k, std::int64_t& v) {
    const LectureMontant m = LitMontantBQ(col(k), p.SepMtBQ, v);
    if (m == LectureMontant::Ok) return true;
    fautes(no, m == LectureMontant::TropGrand ? MessageMontantTropGrand() : kMontant, Trim(col(k)));
    lu = false;
    return false;
  };
  std::int64_t a = 0;
  if (!p.DCSepBQ) {
    if (lit(p.ColMtsOuDebBQ, a)) {
      if (a >= 0) {
        deb = a;
      } else if (p.DebNegBQ) {
        cred = -a;
      }
    }
  } else if (!Trim(col(p.ColCredBQ)).empty()) {
    if (lit(p.ColCredBQ, a)) deb = a;
  } else {
    if (lit(p.ColMtsOuDebBQ, a)) cred = a < 0 && p.DebNegBQ ? -a : a;
  }
  if (deb < 0) deb = 0;
  if (cred < 0) cred = 0;
  return lu;
}

// The statement's totals of money received and paid, each kept below the bound of every
// amount: the operation that would take one to it refuses the statement, told once.
struct TotauxReleve {
  std::int64_t deb = 0, cred = 0;
  bool tropGrand = false;

  // The operation of line `no` added to its side's total (one of the two amounts is 0); false
  // when the total would pass its bound.
  bool Ajoute(const ParamsBanque& p, const ColonnesLigne& col, std::int32_t no,
              FautesReleve& fautes, std::int64_t debit, std::int64_t credit) {
    const bool recu = debit != 0;
    std::int64_t& total = recu ? deb : cred;
    std::int64_t somme = 0;
    if (__builtin_add_overflow(total, recu ? debit : credit, &somme) || !DansLimite(somme)) {
      tropGrand = true;
      const std::int32_t k = p.DCSepBQ && recu ? p.ColCredBQ : p.ColMtsOuDebBQ;
      fautes(no, recu ? kTotalDebit : kTotalCredit, Trim(col(k)));
      return false;
    }
    total = somme;
    return true;
  }
};

// The labels of an operation: its label (or the detailed one that starts with it), the keywords
// taken out of it, a date it holds, then the detailed label and the mark of the date replaced.
void LibellesOperation(const BanqueContexte& c, const ColonnesLigne& col, Entree& e) {
  const ParamsBanque& p = c.banque;
  std::string X = col(p.ColLibBQ);
  std::string LD;
  if (p.LibDetBQ > 0 && !Trim(col(p.LibDetBQ)).empty()) LD = col(p.LibDetBQ);
  if (p.FusLibDetBQ && !LD.empty() && LD.rfind(Trim(X), 0) == 0) {
    X = LD;
    LD.clear();
  }
  std::vector<std::string> lib{X};
  MotsClesLibelle(c, lib, e.l.doc, e.l.compte, e.l.nomCompte, true);
  X = lib.empty() ? std::string() : lib.front();
  if (Trim(X).empty()) X = e.l.nomCompte;
  // A date taken from the label is marked under it, with the statement's date it replaces.
  const std::string dateReleve = e.l.date;
  const std::string date = ExtDateLibelle(c, X, dateReleve);
  if (!date.empty()) e.l.date = date;
  e.libelle = Trim(X);
  e.l.libelles = {e.libelle};
  if (!LD.empty()) e.l.libelles.push_back(Trim(LD));
  if (!date.empty() && date != dateReleve) {
    e.l.libelles.push_back(MarqueDateLibelleBQ(dateReleve));
  }
}

// Line `no` of the statement read into `e`: false when it is no operation (blank, without
// amount, passed over by the parameters) or is refused (its faults told).
bool LitOperation(const BanqueContexte& c, std::string_view ligne, std::int32_t no,
                  FautesReleve& fautes, TotauxReleve& totaux, Entree& e) {
  const ParamsBanque& p = c.banque;
  const std::int32_t colMax = std::max({p.ColDateBQ, p.ColDateValBQ, p.ColLibBQ, p.LibDetBQ,
                                        p.ColMtsOuDebBQ, p.DCSepBQ ? p.ColCredBQ : 0});
  if (Trim(ligne).empty()) return false;
  std::vector<std::string> cols = Colonnes(ligne, SeparateurColonnes(p));
  if (static_cast<std::int32_t>(cols.size()) < colMax) {
    fautes(no, kColonnes, std::to_string(cols.size()) + " au lieu de " + std::to_string(colMax));
    return false;
  }
  const ColonnesLigne col(std::move(cols));
  if (p.SLBQ && Trim(col(p.ColLibBQ)).empty()) return false;
  e.l.ligneFichier = no;
  bool faute = false;
  e.l.date = FormDateBQ(col(p.ColDateBQ));
  if (p.ColDateValBQ > 0 && !Trim(col(p.ColDateValBQ)).empty()) {
    e.l.dateVal = FormDateBQ(col(p.ColDateValBQ));
    if (!EstDateTamp(e.l.dateVal)) {
      fautes(no, kDateVal, Trim(col(p.ColDateValBQ)));
      faute = true;
    }
  }
  std::int64_t deb = 0, cred = 0;
  if (!LitMontants(p, col, no, fautes, deb, cred)) faute = true;
  if (!faute && deb == 0 && cred == 0) return false;  // no amount: not an operation
  if (!EstDateTamp(e.l.date)) {
    fautes(no, kDate, Trim(col(p.ColDateBQ)));
    faute = true;
  }
  if (faute || totaux.tropGrand) return false;
  if (!totaux.Ajoute(p, col, no, fautes, deb, cred)) return false;
  e.l.debit = deb;
  e.l.credit = cred;
  LibellesOperation(c, col, e);
  return true;
}

// The statement read from its checked and decoded text (LitReleve).
void LitTexteReleve(const BanqueContexte& c, const std::string& texte, LectureReleve& r,
                    const std::function<void(LigneBQ&&)>& sortie) {
  const ParamsBanque& p = c.banque;
  // Lines: LF, CR LF or CR ends one; a last line without its end is read too. They are cut
  // from the text as they are read, twice: first counted (the last lines the parameters pass
  // over are counted from the end), then read.
  std::int64_t nbLignes = 0;
  if (!CompteLignes(texte, r, nbLignes)) return;
  const std::int64_t premiere = std::max<std::int64_t>(p.NoLDebBQ, 1);
  const std::int64_t derniere = nbLignes - p.NbLFinFichBQ;
  // The operations, their detailed label under their label, wait on disk for their order; the
  // label each is ordered by goes, with the operation's place, to a sort in bounded memory.
  TableBQ entrees;
  RunSort<OrdreLibelle> tri(OrdreLibelle{}, RunSortLimits{g_memoireTri});
  std::uint32_t nbEntrees = 0;
  DecoupeLignes decoupe(texte);
  std::string_view ligne;
  FautesReleve fautes{r};
  TotauxReleve totaux;
  while (decoupe.Suivante(ligne) && decoupe.Numero() <= derniere) {
    if (decoupe.Numero() < premiere) continue;
    Entree e;
    const auto no = static_cast<std::int32_t>(decoupe.Numero());
    if (!LitOperation(c, ligne, no, fautes, totaux, e)) continue;
    if (fautes.nb == 0) {  // a statement refused gives no line: nothing more to keep
      entrees.Ajoute(e.l);
      std::string cle(4, '\0');
      std::memcpy(cle.data(), &nbEntrees, 4);
      cle += e.libelle;
      tri.Add(cle);
      ++nbEntrees;
    }
  }
  if (fautes.nb > kMaxErreurs) {
    r.erreurs.push_back({0, "Autres Lignes en Erreur", std::to_string(fautes.nb - kMaxErreurs)});
  }
  if (!r.erreurs.empty()) return;

  // Operations in the order of their first label line (equal labels in statement order), each
  // with its detailed label under it, then the rules, names and VAT of each.
  tri.Finish();
  std::vector<LigneBQ> une(1);
  for (std::string_view cle; tri.Next(cle);) {
    std::uint32_t i = 0;
    std::memcpy(&i, cle.data(), 4);
    une[0] = entrees.Ligne(static_cast<std::int32_t>(i) + 1);
    MotsClesLignes(c, une);
    sortie(std::move(une[0]));
  }
}

}  // namespace

std::size_t MemoireTriReleve(std::size_t octets) { return std::exchange(g_memoireTri, octets); }

LectureReleve LitReleveVers(const BanqueContexte& c, std::string_view brut,
                            const std::function<void(LigneBQ&&)>& sortie) {
  LectureReleve r;
  if (ControleReleve(c, brut, r)) LitTexteReleve(c, DecodeReleve(brut), r, sortie);
  return r;
}

LectureReleve LitReleve(const BanqueContexte& c, std::string_view brut) {
  std::vector<LigneBQ> lignes;
  LectureReleve r =
      LitReleveVers(c, brut, [&lignes](LigneBQ&& l) { lignes.push_back(std::move(l)); });
  r.lignes = std::move(lignes);
  return r;
}

LectureReleve LitFichierReleve(const BanqueContexte& c, const std::string& chemin) {
  std::vector<LigneBQ> lignes;
  LectureReleve r =
      LitFichierReleve(c, chemin, [&lignes](LigneBQ&& l) { lignes.push_back(std::move(l)); });
  r.lignes = std::move(lignes);
  return r;
}

LectureReleve LitFichierReleve(const BanqueContexte& c, const std::string& chemin,
                               const std::function<void(LigneBQ&&)>& sortie) {
  std::string brut;
  if (const int err = ReadRegularFile(chemin, brut); err != 0) {
    LectureReleve r;
    const std::string refus = RefusedFileText(chemin, err);
    r.erreurs.push_back({0, refus.empty() ? "Fichier Illisible" : refus, chemin});
    return r;
  }
  LectureReleve r;
  if (!ControleReleve(c, brut, r)) return r;
  // The file's bytes let go once decoded (taken as they are when CP1252 already, as DecodeReleve
  // takes them): a long statement is held once.
  std::string texte;
  const bool bom = brut.size() >= 3 && brut.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (!bom && CodageTexteFichier(brut).codage != CodageTexte::Utf8) {
    texte = std::move(brut);
  } else {
    texte = DecodeReleve(brut);
  }
  std::string().swap(brut);
  LitTexteReleve(c, texte, r, sortie);
  return r;
}

void CompteLigneBQ(const BanqueContexte& c, LigneBQ& L, const std::string& compte) {
  L.compte = Trim(compte);
  if (L.compte.empty()) {
    L.nomCompte.clear();
    L.tva = 0;
    L.cptTva.clear();
    return;
  }
  const CompteBQ cpt = c.compte ? c.compte(L.compte) : CompteBQ{};
  L.nomCompte = cpt.trouve ? TrimEnd(cpt.nom) : std::string();
  if (!c.banque.CalTvaBQ) return;
  CalculTvaBQ(c, L.compte, cpt, L.debit + L.credit, L.tva, L.cptTva);
}

void MotsClesLignes(const BanqueContexte& c, std::vector<LigneBQ>& table) {
  for (LigneBQ& L : table) {
    MotsClesLibelle(c, L.libelles, L.doc, L.compte, L.nomCompte, false);
    if (L.libelles.empty()) L.libelles.push_back(L.nomCompte);
    if (Trim(L.compte).empty()) L.compte = CompteParNomBQ(c, L);
    CompteLigneBQ(c, L, L.compte);
  }
}

std::string MontantGrilleBQ(std::int64_t cents) {
  if (cents == 0) return std::string(15, ' ');
  return MontantCadre(DeCentimes(cents), 15, true);
}

}  // namespace ky
