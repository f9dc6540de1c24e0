#!/usr/bin/env python3
"""Writes Menu/Cg.Men, the ledger's menu file: CP1252 text with CR LF line ends.

Lines 1 to 4: the menu name, the main data file, its name, a free line. Then one menu element
per line; every element after a group's first line starts with its "," so that a line dropped
for a firm-specific application (a line "@code@...") leaves a well-formed menu.
"""
import pathlib

HEADER = ["Comptabilité Générale", "Ecrit", "Ecritures", "Menu de la Comptabilité Générale"]

# (group label, attributes or None, [(label, program code, shortcut), ...])
GROUPS = [
    ("Plan Comptable", "[[C,Bleu]]", [
        ("Saisie et Modification du Plan Comptable", "EntPC", "PC"),
        ("Edition du Plan Comptable", "EdtPc", "EPC"),
        ("Suppression des Comptes non Mouvementés", "SupBPc", "SPC"),
        ("Renumérotation des Comptes", "ModNop", "RNC"),
        ("Copie du Plan Comptable d'une Autre Entreprise", "DuPc", "DPC"),
    ]),
    ("Saisie et Journaux", None, [
        ("Saisie des Ecritures", "EntEcriture", "SE"),
        ("Edition des Journaux", "EditJa", "EJ"),
        ("Totaux des Journaux par Mois", "EdTotJa", "TJ"),
        ("Journaux Auxiliaires et leurs Colonnes", "EntJa", "JA"),
        ("Natures de Documents", "EntDocG", "ND"),
        ("Edition de la Structure des Journaux", "EdtSJa", "SJ"),
    ]),
    ("Consultation et Editions", None, [
        ("Consultation d'un Compte", "ConsCpt", "CC"),
        ("Balance", "EdtBal", "BAL"),
        ("Grand Livre", "EdtGL", "GL"),
        ("Encours", "EdtEnc", "ENC"),
        ("Analyse de Compte par Dates", "EdtAcd", "ACD"),
        ("Modification des Dates d'Echéance ou de Valeur", "ModEV", "MEV"),
        ("Echéancier", "EdtEch", "ECH"),
    ]),
    ("Lettrage", None, [
        ("Lettrage Automatique", "LetAutoCpt", "LA"),
        ("Lettrage Manuel", "LetMan", "LM"),
    ]),
    ("Intérêts des Comptes Courants", None, [
        ("Calcul et Comptabilisation des Intérêts", "CalInt", "CI"),
        ("Simulation des Intérêts", "SimInt", "SI"),
        ("Taux d'Intérêt par Défaut", "TauxInt", "TI"),
    ]),
    ("Analytique", None, [
        ("Codes Analytiques", "EntAna", "CA"),
        ("Edition des Codes Analytiques", "EdtAna", "ECA"),
        ("Clés de Répartition", "EntCleAna", "CR"),
        ("Edition de l'Arborescence Analytique", "EdtAnaR", "EAR"),
        ("Résultats Analytiques", "ResAna", "RA"),
        ("Edition des Comptes Analytiques", "cptana", "CPA"),
        ("Répartition Secondaire", "RepSec", "RS"),
    ]),
    ("Budget", None, [
        ("Saisie du Budget", "EntBud", "SB"),
        ("Edition du Budget", "EdtBud", "EB"),
        ("Balance Budgétaire", "EdtBalB", "BB"),
        ("Budget et Résultats Analytiques", "BudResA", "BRA"),
    ]),
    ("Courriers - Tarifs - Règlements", None, [
        ("Adresses des Comptes", "EntAdresPC", "AD"),
        ("Edition des Adresses des Comptes", "EdtAdrPC", "EAD"),
        ("Types de Courriers", "EntCour", "TC"),
        ("Edition des Courriers", "EditCour", "EC"),
        ("Codes TVA", "EnTva", "TVA"),
        ("Tarifs des Prestations", "EnTarif", "TP"),
        ("Tarifs d'un Compte", "EnTarCpt", "TCP"),
        ("Appels de Cotisations", "CalCot", "AC"),
        ("Ouverture d'une Période de Cotisations", "OuvCot", "OC"),
        ("Registre des Documents et Règlements", "EntReglt", "RG"),
        ("Edition des Règlements", "EdtReglt", "ER"),
    ]),
    ("Fin d'Exercice", "[[C,Marron]]", [
        ("Report de la Balance de l'Exercice Précédent", "RepAn1", "RAN"),
        ("Rubriques du Bilan", "CalRuBil", "RB"),
        ("Bilan et Compte de Résultat", "EdtBil", "BIL"),
        ("Bilan et Compte de Résultat Détaillés", "DetBil", "BD"),
        ("Export de la Balance", "SortAscBilan", "EXB"),
        ("Fichier des Ecritures Comptables", "Fec", "FEC"),
        ("Clôture Etape 1 : Historique de l'Exercice", "CalHist", "HIS"),
        ("Clôture Etape 2 : Virement du Résultat", "ViRes", "VR"),
        ("Clôture Etape 3 : Clôture Annuelle", "ClotAn", "CLO"),
    ]),
    ("Imports et Interfaces", None, [
        ("Intégration du Tampon d'Interface", "IntegCKy", "ITI"),
        ("Import d'un Fichier des Ecritures Comptables", "IntegFec", "IFE"),
        ("Import de l'Ancien Tampon d'Interface", "Integca", "IAT"),
        ("Import des Factures Sorbex", "IntegSorbex", "ISO"),
        ("Import Pavlen", "IntPavlen", "IPA"),
        ("Import Tornik", "IntTornik", "ITO"),
        ("Import des Adresses", "IntAdr", "IAD"),
        ("Import Direct d'un Fichier d'Ecritures", "IntegEcr", "IDE"),
        ("Paramètres de l'Import Bancaire", "PIB", "PIB"),
        ("Import des Relevés Bancaires", "IB", "IB"),
    ]),
    ("Contrôles et Paramètres", None, [
        ("Paramètres de l'Entreprise", "EntParCG", "PE"),
        ("Addition d'Entreprises", "AddCpt", "ADE"),
        ("Reconstruction de l'Index des Pièces", "RecEcrP", "RIP"),
        ("Vérification de la Comptabilité", "VerCg", "VC"),
        ("Vérification des Totaux Mensuels", "VerCgM", "VCM"),
    ]),
]


def lines(header=HEADER, groups=GROUPS):
    out = list(header)
    for i, (label, attributes, entries) in enumerate(groups):
        head = ("," if i else "") + "[" + label + ",1"
        if attributes:
            head += ",#," + attributes
        out.append(head)
        for name, code, shortcut in entries:
            out.append(",[%s,@%s,%s]" % (name, code, shortcut))
        out.append("]")
    return out


def write(name, header=HEADER, groups=GROUPS):
    """Writes Menu/<name> of the checkout from a header and groups laid out as above."""
    root = pathlib.Path(__file__).resolve().parent.parent
    target = root / "Menu" / name
    target.parent.mkdir(exist_ok=True)
    target.write_bytes(("\r\n".join(lines(header, groups)) + "\r\n").encode("cp1252"))


def main():
    write("Cg.Men")


if __name__ == "__main__":
    main()
