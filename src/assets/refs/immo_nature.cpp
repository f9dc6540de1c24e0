// The asset natures: label, the order number last given to an asset of the nature, and the five
// ledger accounts of its entries, each checked against the fixed-asset chart. The accounts carry
// over from one nature to the next; the depreciation account is proposed from the asset's, and
// every proposal is an account of the chart (or nothing).
#include "assets/core/ImmoData.h"
#include "assets/refs/immo_fiche.h"
#include "assets/refs/immo_refs.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// The name of an account of the fixed-asset chart; false when the chart does not hold it.
bool NomComptePcimo(ImmoData& d, const std::string& numero, std::string& nom) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(ImmoIndex::Pcimo), FitLeft(numero, 10), d.NF(ImmoFile::Pcimo), trouve);
  nom = trouve ? d.buf.NOMCPTCG : std::string();
  return trouve;
}

// The account proposed for `numero`: itself when the fixed-asset chart holds it, else the first
// account of the chart, in number order, beginning with it once its trailing zeros are dropped
// (2815400 in a chart of 6 digits gives 281540), else nothing: never one the field refuses.
std::string ComptePcimoPropose(ImmoData& d, const std::string& numero) {
  const std::string n = TrimEnd(numero);
  std::string nom;
  if (n.empty() || NomComptePcimo(d, n, nom)) return n;
  std::string racine = n;
  while (racine.size() > 1 && racine.back() == '0') racine.pop_back();
  bool trouve = false, superieur = false;
  KyBa().RGenCle(d.NBa(ImmoIndex::Pcimo), racine, 0, trouve, superieur);
  return trouve ? TrimEnd(racine) : std::string();
}

namespace {

struct ValeursNature {
  std::string CODNAT, LIBNAT, NUMNAT;
  std::string NCIMAT, NCIAMO, NCIDOT, NCIVNC, NCIPROD;
};

struct Compte {
  const char* champ;
  std::string ValeursNature::*valeur;
  std::string ImmoBuffers::*tampon;
};
// Why an account field is asked again, said on the caret line.
constexpr const char* kSansCompte = "Compte Obligatoire (F1 Enregistre la Nature sans lui)";
constexpr const char* kHorsPlan = "Inconnu au Plan des Immobilisations (Raccourci PCI)";

constexpr Compte kComptes[] = {
    {"NCIMAT", &ValeursNature::NCIMAT, &ImmoBuffers::NCIMAT},
    {"NCIAMO", &ValeursNature::NCIAMO, &ImmoBuffers::NCIAMO},
    {"NCIDOT", &ValeursNature::NCIDOT, &ImmoBuffers::NCIDOT},
    {"NCIVNC", &ValeursNature::NCIVNC, &ImmoBuffers::NCIVNC},
    {"NCIPROD", &ValeursNature::NCIPROD, &ImmoBuffers::NCIPROD},
};

// The depreciation account proposed for an asset account: its first character, "8", the rest
// (2154 gives 28154).
std::string CompteAmortissement(const std::string& immo) {
  const std::string n = TrimEnd(immo);
  if (n.empty()) return {};
  return n.substr(0, 1) + "8" + n.substr(1);
}

// One account line of the print; false when the account is empty (no line).
bool EdtCptNat(ImmoData& d, KyImp& imp, const std::string& N) {
  if (TrimEnd(N).empty()) return false;
  std::string nom;
  if (!NomComptePcimo(d, N, nom)) nom = FitLeft("*** Inconnu à Créer ***"_cp, 40);
  imp.ACol("NC", N);
  imp.ACol("INC", nom);
  imp.Elc();
  return true;
}

// Why account `n` cannot stand in the nature's field `champ`, empty when it can: the
// depreciation account is an account 28, the dotation account an expense account (class 6).
std::string MotifClasse(std::string ValeursNature::*champ, const std::string& n) {
  if (champ == &ValeursNature::NCIAMO && n.rfind("28", 0) != 0) {
    return "Compte " + n + " Refusé : le Compte d'Amortissement est un Compte 28"_cp;
  }
  if (champ == &ValeursNature::NCIDOT && n.rfind('6', 0) != 0) {
    return "Compte " + n + " Refusé : le Compte de Dotation est un Compte de Charge (Classe 6)"_cp;
  }
  return {};
}

immo::EcranFiche Ecran(ImmoData& d, ValeursNature& v, bool compta) {
  immo::EcranFiche e;
  e.fichier = ImmoFile::Nature;
  e.arbre = ImmoIndex::Nature;
  e.titre = "ENTREE DES NATURES D'IMMOBILISATION";
  e.champs =
      "[@COL1,[CODNAT,CODE NATURE DE L'IMMOBILISATION,A,6],[LIBNAT,INTITULE DE LA NATURE,A,30],"
      "@COULN,[NUMNAT,NUMERO D'ORDRE EN COURS,N0,5],@COULI,[NCIMAT,No DE CPT DE "
      "L'IMMOBILISATION,A,10],[NCIAMO,No DE CPT D'AMORTISSEMENT,A,10,S1],[NCIDOT,No DE CPT DE "
      "DOTATION,A,10],[NCIVNC,No DE CPT DE VNC,A,10,S1],[NCIPROD,No DE CPT DE PRODUIT "
      "CESSION,A,10,S1]]";
  e.champMarque = "CODNAT";
  e.champTexte = "NCIMAT";  // the accounts' names, right of their numbers
  e.largeurTexte = 40;
  e.titreEdition = "EDITION DES NATURES D'IMMOBILISATION";
  e.cadre =
      "[PS,1,[[@NATURE,[CODNAT,CODE,A,6,G],[LIBNAT,INTITULE,A,30,G],[NUMNAT,ORDRE,N,5,0,D]],"
      "[@COMPTABILITE GENERALE,[NC,NO DE CPT ,A,10,G],[INC,INTITULE,A,40,G,[A]]]],[]]";
  e.debutProgramme = [&v, &d, compta] {
    v.NCIMAT.clear();
    v.NCIAMO.clear();
    // Without posting the accounts are neither typed nor checked: the usual ones are kept.
    auto propose = [&d, compta](const char* n) { return compta ? ComptePcimoPropose(d, n) : n; };
    v.NCIDOT = propose("68112");
    v.NCIVNC = propose("6752");
    v.NCIPROD = propose("7752");
  };
  e.debutFiche = [&v] {
    v.CODNAT.clear();
    v.LIBNAT.clear();
    v.NUMNAT = "0";
  };
  e.cles = [&v, &d](std::string& cle, std::int16_t& tr) {
    for (;;) {
      KySaisie().Sai("CODNAT", v.CODNAT, tr, false, "[]", "B");
      if (EstAbandon(tr)) return immo::FinCle::Abandon;
      if (EstRetour(tr)) continue;
      if (TrimEnd(v.CODNAT).empty()) return immo::FinCle::Fin;
      d.buf.CODNAT = FitLeft(v.CODNAT, 6);
      cle = d.buf.CODNAT;
      return immo::FinCle::Cle;
    }
  };
  e.montre = [&v](ImmoData& data) {
    KySaisie ks;
    v.LIBNAT = TrimEnd(data.buf.LIBNAT);
    v.NUMNAT = TrimEnd(data.buf.NUMNAT);
    ks.ConsDon("LIBNAT", v.LIBNAT);
    ks.ConsDon("NUMNAT", v.NUMNAT);
    for (const Compte& c : kComptes) {
      v.*c.valeur = TrimEnd(data.buf.*c.tampon);
      ks.ConsDon(c.champ, v.*c.valeur);
    }
  };
  e.precedent = [](const ImmoData& data) { return data.buf.CODNAT; };
  e.autres = [&v, &d, compta] {
    KyDec kd;
    KySaisie ks;
    std::size_t i = 0;  // 0 the label, then 1 + the account's place
    for (;;) {
      std::int16_t tr = 0;
      if (i == 0) {
        ks.Sai("LIBNAT", v.LIBNAT, tr, false, "[]", "B");
        if (EstAbandon(tr)) return immo::Suite::Fin;
        if (EstRetour(tr)) return immo::Suite::Cle;
        if (tr == kd.F1()) return immo::Suite::Enregistre;
        if (TrimEnd(v.LIBNAT).empty()) continue;
        ks.ConsDon("NUMNAT", v.NUMNAT);  // shown, never typed
        if (!compta) return immo::Suite::Enregistre;
        i = 1;
        continue;
      }
      const Compte& c = kComptes[i - 1];
      std::string& valeur = v.*c.valeur;
      if (c.valeur == &ValeursNature::NCIAMO && TrimEnd(valeur).empty()) {
        valeur = ComptePcimoPropose(d, CompteAmortissement(v.NCIMAT));
      }
      ks.Sai(c.champ, valeur, tr, false, "[]", "B");
      if (EstAbandon(tr)) return immo::Suite::Fin;
      if (tr == kd.FH()) {
        --i;
        continue;
      }
      if (tr == kd.PH()) return immo::Suite::Cle;
      if (tr == kd.F1()) return immo::Suite::Enregistre;
      std::string nom;
      if (!NomComptePcimo(d, valeur, nom)) {  // asked again, saying why on the caret line
        ks.MesAD(c.champ, "B", "");
        ks.MotifRefus(TrimEnd(valeur).empty() ? std::string(kSansCompte)
                                              : "Compte " + TrimEnd(valeur) + " " + kHorsPlan);
        continue;
      }
      // The depreciation is credited to an account of depreciation (28), its charge debited to
      // an expense account (class 6): an asset account or a depreciation account there would
      // post the dotations to the wrong side of the balance sheet.
      const std::string motif = MotifClasse(c.valeur, TrimEnd(valeur));
      if (!motif.empty()) {
        ks.MesAD(c.champ, "B", TrimEnd(nom));
        ks.MotifRefus(motif);
        continue;
      }
      ks.MesAD(c.champ, "B", TrimEnd(nom));
      if (++i > std::size(kComptes)) return immo::Suite::Enregistre;
    }
  };
  e.remplit = [&v](ImmoData& data) {
    data.buf.CODNAT = FitLeft(v.CODNAT, 6);
    data.buf.LIBNAT = FitLeft(v.LIBNAT, 30);
    data.buf.NUMNAT = FitLeft(v.NUMNAT, 5);
    for (const Compte& c : kComptes) data.buf.*c.tampon = FitLeft(v.*c.valeur, 10);
  };
  // A nature that still has assets keeps them: their entries are posted to its accounts.
  e.refusSuppression = [](ImmoData& data) -> std::string {
    std::string numeros;
    KyBa().ListeHomonymeCle(data.NBa(ImmoIndex::Immon), FitLeft(data.buf.CODNAT, 6), numeros,
                            false);
    if (numeros == "[]") return {};
    return "Suppression Impossible : la Nature "_cp + TrimEnd(data.buf.CODNAT) +
           " a des Immobilisations"_cp;
  };
  e.ligne = [compta](ImmoData& data, KyImp& imp) {
    imp.ACol("CODNAT", data.buf.CODNAT);
    imp.ACol("LIBNAT", data.buf.LIBNAT);
    imp.ACol("NUMNAT", TrimEnd(data.buf.NUMNAT));
    bool ligne = false;
    if (compta) {
      // The chart's lookups read into the chart's variables only: the nature's stay.
      for (const Compte& c : kComptes) ligne = EdtCptNat(data, imp, data.buf.*c.tampon) || ligne;
      if (ligne) return true;
    }
    // Without accounts the nature's own line is printed all the same.
    imp.Elc();
    return true;
  };
  return e;
}

}  // namespace

void EntNature(ImmoData& d, bool compta) {
  ValeursNature v;
  immo::BoucleFiches(d, Ecran(d, v, compta));
}

void EdtNature(ImmoData& d, bool compta) {
  ValeursNature v;
  immo::EditionFiches(d, Ecran(d, v, compta));
}

}  // namespace ky
