// Declaration of the dictionary (OuvS), what it says of one file, and the writing of the
// descriptions that the applications ship, so that the dictionary always agrees with them.
#include <algorithm>
#include <set>

#include "layout/keyed_update.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Blank text, a character other than a digit or more than nine digits gives 0; nine digits stay
// within an int. So 0 can also mean an unreadable number.
int Num(std::string_view v) {
  const std::string t = TrimEnd(v);
  if (t.empty() || t.size() > 9 ||
      !std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    return 0;
  }
  return std::stoi(t);
}

// LF6, LF7 and LF10 have no part in the comparison: a change made to these alone does not make
// Installe rewrite the file.
bool SameLine(const DictLigne& a, const DictLigne& b) {
  return a.nom == b.nom && a.type == b.type && a.total == b.total && a.decimales == b.decimales &&
         a.variable == b.variable && a.format == b.format && a.longueur == b.longueur;
}

bool SameTree(const DictArbre& a, const DictArbre& b) {
  return a.nom == b.nom && a.nature == b.nature && a.longCle == b.longCle && a.lcle == b.lcle;
}

}  // namespace

Dictionnaire::Dictionnaire() {
  for (const DictFileDesc& d : DictFiles()) Blank(d.id);
}

// One object serves the whole program, and its fields c are the buffer of the last records read. A
// call that reads a record therefore changes what its caller sees in c.
Dictionnaire& Dictionnaire::Get() {
  static Dictionnaire d;
  return d;
}

void Dictionnaire::OuvS(const ObjectRef& appl) {
  // The application's indexes may have been declared without being opened (for their
  // rebuild); the dictionary's own are opened as usual, the described files' as the
  // application's were.
  const bool seule = KyBa::DeclarationSeule();
  KyBa::DeclarationSeule(false);
  RecordFileService rf(DossiersFichiersCourants());
  KyBa ba;
  // Each file, then its tree (Lfic has none), as the table describes them.
  auto open = [&](DictFile f, std::int16_t& nf, std::int16_t* nba) {
    const DictFileDesc& d = DictDesc(f);
    rf.Donnee(false, std::string(d.name), d.length, nf, appl, {}, {}, {}, true);
    Blank(f);
    if (nba) {
      const DictIndexDesc& ix = DictLayoutTable().PrimaryOf(d);
      std::string pref;
      ba.B_Arbre(false, std::string(ix.name), static_cast<std::int16_t>(ix.keyLength), "P", *nba,
                 pref, true);
    }
  };
  open(DictFile::Fic, NFFic, &NBaFic);
  open(DictFile::Lfic, NFLfic, nullptr);
  open(DictFile::Dom, NFDom, &NBaDom);
  open(DictFile::Ba, NFBa, &NBaBa);
  open(DictFile::Chain, NFChain, &NBaChain);
  const DictFileDesc& fic = DictDesc(DictFile::Fic);
  const DictFileDesc& lfic = DictDesc(DictFile::Lfic);
  // Declares Lfic as the line file of Fic, with the byte positions of the links on both sides.
  // Without it ChainService would not know the chain that the file screen edits.
  ChainService().Chainage(std::string(fic.name), fic.length, DictPlace::PremLfic.pos,
                          DictPlace::DernLfic.pos, std::string(lfic.name), lfic.length,
                          DictPlace::LfAr.pos, DictPlace::LfAv.pos);
  // The applications' descriptions are checked once per run and system directory.
  static std::string verified;
  const std::string syst = rf.CheminFichier(NFFic);
  // The path of the Fic file tells one system directory from another. It is remembered after both
  // calls have ended, so a check stopped by an exception is made again at the next opening.
  if (verified != syst) {
    Installe(DictionnaireCg());
    Installe(DictionnaireImmo());
    verified = syst;
  }
  KyBa::DeclarationSeule(seule);
  DeclareFichiersDecrits();
  KyBa::DeclarationSeule(false);
  // The checks and walks above left the last records read in the shared fields; they are emptied
  // before the application uses them.
  for (const DictFileDesc& d : DictFiles()) Blank(d.id);
}

void Dictionnaire::DeclareFichiersDecrits() {
  const PriseFichiers prise;  // each folder resolved, and its journal looked for, once
  KyDec kd;
  const std::string app = kd.NomApp();
  // Without an application, or in "S" itself, no described file is declared.
  if (app.empty() || app == "S") return;
  const std::string cp = kd.Cp();
  std::set<std::string> livres;
  // The names of both applications' own files are left out, whichever application is running: what
  // is declared here is the files described by hand.
  for (const DictAppli* a : {&DictionnaireCg(), &DictionnaireImmo()}) {
    for (const DictFichier& f : a->fichiers) livres.insert(f.nom);
  }
  struct Decrit {
    std::string nom;
    bool parEnt = false;
    int longEnr = 0;
  };
  std::vector<Decrit> decrits;
  KyBa ba;
  bool trouve = false;
  std::string cle;
  // The descriptions are first gathered in full, so nothing is declared while the Fic tree is
  // being walked.
  for (ba.PremCle(NBaFic, NFFic, trouve, cle); trouve; ba.SuivCle(NBaFic, NFFic, trouve, cle)) {
    const std::string nom = TrimEnd(c.NOMFIC);
    const bool parEnt = c.DFE == "O";
    // A file kept per company needs a company code to be named, so it is passed over while there
    // is none.
    if (nom.empty() || livres.count(nom) || (parEnt && cp.empty())) continue;
    decrits.push_back({nom, parEnt, Num(c.LONGENR)});
  }
  // A file whose description cannot be declared (a name the record service refuses, a length
  // that differs from a declaration made earlier in this run) is left undeclared: the rebuild
  // and the viewer say so when it is chosen.
  RecordFileService rf(DossiersFichiersCourants());
  std::vector<Decrit> declares;
  for (const Decrit& f : decrits) {
    try {
      std::int16_t nf = 0;
      rf.Donnee(f.parEnt, f.nom, f.longEnr, nf, nullptr);
      for (const DictArbre& a : Arbres(f.nom)) {
        std::int16_t nba = 0;
        std::string pref;
        ba.B_Arbre(f.parEnt, a.nom, static_cast<std::int16_t>(a.longCle), std::string(1, a.nature),
                   nba, pref, false, nf);
      }
      // Reached when the file and its trees have been declared without an error. The chainings
      // below are built from this list alone.
      declares.push_back(f);
    } catch (const KyError&) {
    }
  }
  // The pointer returned leads into declares, which must not grow while it is in use.
  const auto declare = [&](const std::string& nom) -> const Decrit* {
    for (const Decrit& f : declares) {
      if (f.nom == nom) return &f;
    }
    return nullptr;
  };
  for (const DictChainage& ch : Chainages()) {
    const Decrit* e = declare(ch.entete);
    const Decrit* l = declare(ch.ligne);
    // A chaining needs both of its ends: if one file was not declared, the chaining is passed
    // over.
    if (!e || !l) continue;
    try {
      // The name is given as the file has it on disk, with the company code in front for a
      // per-company file: company "AB" and file "STK" give "ABSTK", and a shared file stays "STK".
      ChainService().Chainage((e->parEnt ? cp : std::string()) + e->nom, e->longEnr, ch.ppe, ch.pde,
                              (l->parEnt ? cp : std::string()) + l->nom, l->longEnr, ch.pnea,
                              ch.pnes);
    } catch (const KyError&) {
    }
  }
}

// The name is padded to the six characters of the key. When it is found, the Fic record is
// current: its fields are in c and LocFich gives its number. Lignes and ChargeLignes count on this
// call.
bool Dictionnaire::LitFic(const std::string& nom) {
  bool trouve = false;
  KyBa().LectCle(NBaFic, FitLeft(nom, 6), NFFic, trouve);
  return trouve;
}

// The Fic record must be in c. The lines read before a fault in the chain are still returned, with
// ok set to false, so a caller that needs the whole description must test ok.
std::vector<DictLigne> Dictionnaire::Lignes(bool* ok) {
  std::vector<DictLigne> out;
  RecordFileService rf;
  const std::int32_t n = rf.NbEnr(NFLfic);
  std::int32_t e = UnpackLink(c.PremLfic);
  const std::string fic = RecordOf(DictFile::Fic);
  bool sain = true;
  std::set<std::int32_t> vues;
  while (e != 0) {
    // A link outside the file, or to a record already met, ends the walk. The set finds a loop at
    // the first record that comes back.
    if (e < 0 || e > n || !vues.insert(e).second) {
      sain = false;
      break;
    }
    Lire(DictFile::Lfic, e);
    DictLigne l;
    l.nom = TrimEnd(c.LF1);
    l.type = c.LF2.empty() ? ' ' : c.LF2[0];
    l.total = KyNbCh::CVI(c.LF3);
    l.decimales = KyNbCh::CVI(c.LF4);
    l.variable = TrimEnd(c.LF5);
    l.format = c.LfFmt.empty() ? ' ' : c.LfFmt[0];
    l.longueur = KyNbCh::CVI(c.LfLong);
    out.push_back(std::move(l));
    e = UnpackLink(c.LfAv);
  }
  // The header fields are put back as they were before the lines were read.
  FillFrom(DictFile::Fic, fic);
  if (ok) *ok = sain;
  return out;
}

// No Fic record needs to be current, since the name is given. The trees come in the key order of
// the Ba file, which is why Installe sorts before comparing.
std::vector<DictArbre> Dictionnaire::Arbres(const std::string& nomd) {
  std::vector<DictArbre> out;
  KyBa ba;
  bool trouve = false;
  std::string cle;
  const std::string d = FitLeft(nomd, 6);
  for (ba.PremCle(NBaBa, NFBa, trouve, cle); trouve; ba.SuivCle(NBaBa, NFBa, trouve, cle)) {
    if (c.NOMD != d) continue;
    DictArbre a;
    a.nom = TrimEnd(c.NOMT);
    a.nature = c.NATT.empty() ? ' ' : c.NATT[0];
    a.longCle = Num(c.LONGCLE);
    a.lcle = TrimEnd(c.LCLE);
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<DictChainage> Dictionnaire::Chainages() {
  std::vector<DictChainage> out;
  KyBa ba;
  bool trouve = false;
  std::string cle;
  for (ba.PremCle(NBaChain, NFChain, trouve, cle); trouve;
       ba.SuivCle(NBaChain, NFChain, trouve, cle)) {
    // The line file comes first with its backward and forward links, then the header file with its
    // first and last.
    out.push_back(
        {TrimEnd(c.CHAINL), Num(c.PNEA), Num(c.PNES), TrimEnd(c.CHAINE), Num(c.PPE), Num(c.PDE)});
  }
  return out;
}

// Removes the lines, the header and the trees, and leaves the Chain records alone. A name with no
// header still has its trees removed.
void Dictionnaire::SupprimeFichier(const std::string& nom) {
  RecordFileService rf;
  KyBa ba;
  if (LitFic(nom)) {
    const std::int32_t e = rf.LocFich(NFFic);
    const std::int32_t n = rf.NbEnr(NFLfic);
    std::set<std::int32_t> vues;
    for (std::int32_t l = UnpackLink(c.PremLfic); l > 0 && l <= n && vues.insert(l).second;) {
      // The next link is read before the record is marked deleted. The set and the range test end
      // the walk on a damaged chain.
      const std::int32_t next = UnpackLink(DictPlace::LfAv.In(layout::StoredRecord(NFLfic, l)));
      layout::MarkDeleted(NFLfic, l);
      l = next;
    }
    // The header goes after its lines, as it holds the start of their chain.
    Supprime(DictFile::Fic, e);
  }
  // Its trees, and any other tree of the same name.
  std::vector<std::int32_t> arbres;
  bool trouve = false;
  std::string cle;
  const std::string d = FitLeft(nom, 6);
  for (ba.PremCle(NBaBa, NFBa, trouve, cle); trouve; ba.SuivCle(NBaBa, NFBa, trouve, cle)) {
    // The numbers are collected first and the records removed after the walk, because a removal
    // would change the tree being walked.
    if (c.NOMD == d) arbres.push_back(rf.LocFich(NFBa));
  }
  for (std::int32_t e : arbres) Supprime(DictFile::Ba, e);
}

// The header record fic must be the one in c, because its ends are read and then updated there.
// The line goes after the last record of the file: with 12 records and a chain ending at 7, it
// becomes record 13, its backward link is 7, and the forward link of 7 becomes 13.
void Dictionnaire::AjouteLigne(std::int32_t fic, const DictLigne& l) {
  RecordFileService rf;
  const std::int32_t n = rf.NbEnr(NFLfic) + 1;
  const std::int32_t last = UnpackLink(c.DernLfic);
  Blank(DictFile::Lfic);
  c.LfAr = PackLink(last);
  c.LfAv = "   ";
  c.LF1 = FitLeft(l.nom, 40);
  c.LF2 = std::string(1, l.type);
  c.LF3 = KyNbCh::MKI(static_cast<std::int16_t>(l.total));
  c.LF4 = KyNbCh::MKI(static_cast<std::int16_t>(l.decimales));
  c.LF5 = FitLeft(l.variable, 20);
  c.LF7 = "U";
  c.LfFmt = std::string(1, l.format);
  c.LfLong = KyNbCh::MKI(static_cast<std::int16_t>(l.longueur));
  Ecrire(DictFile::Lfic, n);
  if (last != 0) {
    std::string t;
    // The former last line is changed in its raw image, at the bytes of its forward link, because
    // the shared Lfic fields hold the new line.
    rf.LireFichier(NFLfic, last, t);
    t.replace(DictPlace::LfAv.at(), DictPlace::LfAv.size(), PackLink(n));
    rf.EcrireFichier(NFLfic, last, t);
  } else {
    // An empty chain has no last line to change: the new line becomes its first as well.
    c.PremLfic = PackLink(n);
  }
  c.DernLfic = PackLink(n);
  // The header is written after each line, so its ends on disk include the line just added.
  Ecrire(DictFile::Fic, fic);
}

void Dictionnaire::EcritFichier(const DictFichier& f) {
  // The old description is removed first, so the new header and trees do not meet records with the
  // same names. This makes the call a full replacement.
  SupprimeFichier(f.nom);
  Blank(DictFile::Fic);
  c.NOMFIC = FitLeft(f.nom, 6);
  c.DFE = f.parEntreprise ? "O" : "N";
  c.LONGENR = FitLeft(std::to_string(f.longEnr), 5);
  const std::int32_t e = Cree(DictFile::Fic);
  // Cree leaves the header in c with blank ends, and AjouteLigne extends that chain line by line.
  // The trees come after and use other fields.
  for (const DictLigne& l : f.lignes) AjouteLigne(e, l);
  for (const DictArbre& a : f.arbres) {
    Blank(DictFile::Ba);
    c.NOMT = FitLeft(a.nom, 6);
    c.NOMD = FitLeft(f.nom, 6);
    c.NATT = std::string(1, a.nature);
    c.LONGCLE = FitLeft(std::to_string(a.longCle), 5);
    c.LCLE = FitLeft(a.lcle, 100);
    Cree(DictFile::Ba);
  }
}

void Dictionnaire::EcritChainage(const DictChainage& ch) {
  bool trouve = false;
  KyBa().LectCle(NBaChain, FitLeft(ch.ligne, 6), NFChain, trouve);
  // The number must be taken before the fields are blanked and filled. The key is the name of the
  // line file, so a line file has one chaining here and a second call replaces it.
  const std::int32_t e = trouve ? RecordFileService().LocFich(NFChain) : 0;
  Blank(DictFile::Chain);
  c.CHAINL = FitLeft(ch.ligne, 6);
  c.PNEA = FitLeft(std::to_string(ch.pnea), 5);
  c.PNES = FitLeft(std::to_string(ch.pnes), 5);
  c.CHAINE = FitLeft(ch.entete, 6);
  c.PPE = FitLeft(std::to_string(ch.ppe), 5);
  c.PDE = FitLeft(std::to_string(ch.pde), 5);
  if (e != 0) {
    // The record was found by this same line file name, so its key does not change and it can be
    // rewritten where it is.
    ModifieEnPlace(DictFile::Chain, e);
  } else {
    Cree(DictFile::Chain);
  }
}

// Compares before writing, so a dictionary that already agrees is left untouched. The result
// counts the files and chainings written. Files that are not in the table are not looked at.
int Dictionnaire::Installe(const DictAppli& a) {
  int written = 0;
  for (const DictFichier& f : a.fichiers) {
    bool same =
        LitFic(f.nom) && c.DFE == (f.parEntreprise ? "O" : "N") && Num(c.LONGENR) == f.longEnr;
    if (same) {
      bool ok = true;
      const std::vector<DictLigne> l = Lignes(&ok);
      // The sizes are compared first, because std::equal is given no end for the second list and
      // would read past a shorter one.
      same = ok && l.size() == f.lignes.size() &&
             std::equal(l.begin(), l.end(), f.lignes.begin(), SameLine);
    }
    if (same) {
      std::vector<DictArbre> stored = Arbres(f.nom);
      std::vector<DictArbre> wanted = f.arbres;
      auto byName = [](const DictArbre& x, const DictArbre& y) { return x.nom < y.nom; };
      // Stored trees come in key order and those of the table in its own order. Both copies are
      // sorted by name, so a difference of order alone does not cause a rewrite.
      std::sort(stored.begin(), stored.end(), byName);
      std::sort(wanted.begin(), wanted.end(), byName);
      same = stored.size() == wanted.size() &&
             std::equal(stored.begin(), stored.end(), wanted.begin(), SameTree);
    }
    if (!same) {
      // One difference in the header, a line or a tree is enough to have the whole description
      // written again.
      EcritFichier(f);
      ++written;
    }
  }
  for (const DictChainage& ch : a.chainages) {
    bool trouve = false;
    KyBa().LectCle(NBaChain, FitLeft(ch.ligne, 6), NFChain, trouve);
    // The record is found by its line file, then the header name and the four positions must
    // agree. A missing or different one is written again.
    if (trouve && TrimEnd(c.CHAINE) == ch.entete && Num(c.PNEA) == ch.pnea &&
        Num(c.PNES) == ch.pnes && Num(c.PPE) == ch.ppe && Num(c.PDE) == ch.pde) {
      continue;
    }
    EcritChainage(ch);
    ++written;
  }
  return written;
}

}  // namespace ky
