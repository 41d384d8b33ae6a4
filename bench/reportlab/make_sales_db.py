#!/usr/bin/env python3
"""Writes the sales database both report generators read.

    make_sales_db.py RECORDS OUTPUT.db

Tables `regioes` (12 regions) and `vendas` (RECORDS sales in 2024). The random generator has
a fixed seed, so the same RECORDS always gives the same rows.
"""
import os
import random
import sqlite3
import sys

SEED = 20240615

# First letters all differ, so a byte-wise and a language-aware sort agree on their order.
REGIOES = [
    "Amazônia", "Bahia", "Centro-Oeste", "Distrito Federal", "Espírito Santo", "Goiás",
    "Litoral Norte", "Minas Gerais", "Nordeste", "Paraná", "Rio Grande do Sul", "São Paulo",
]

PRODUTOS = [
    ("Papel sulfite A4 (caixa)", 189.90), ("Toner laser preto", 349.00),
    ("Cartucho jato de tinta colorido", 129.50), ("Impressora laser monocromática", 1899.00),
    ("Etiquetas adesivas (pacote)", 45.80), ("Formulário contínuo 80 colunas", 215.00),
    ("Fita para impressora matricial", 38.90), ("Multifuncional jato de tinta", 1249.00),
    ("Caneta esferográfica azul (cx 50)", 42.50), ("Grampeador de mesa", 36.70),
    ("Pasta suspensa (cx 50)", 98.00), ("Envelope pardo A4 (pct 100)", 74.90),
    ("Bloco de notas adesivas", 12.40), ("Calculadora de mesa", 89.90),
    ("Cilindro fotocondutor", 412.00), ("Papel fotográfico (pct 50)", 64.30),
    ("Arquivo morto (pct 25)", 87.50), ("Fragmentadora de papel", 689.00),
    ("Cabo USB para impressora", 24.90), ("Tinta para carimbo", 9.80),
]

NOMES = [
    "Padaria", "Mercado", "Escritório", "Clínica", "Colégio", "Farmácia", "Livraria",
    "Transportadora", "Construtora", "Auto Peças", "Papelaria", "Hotel", "Restaurante",
    "Laboratório", "Cooperativa", "Distribuidora",
]
COMPLEMENTOS = [
    "Pão Dourado", "São Lucas", "Boa Vista", "Monteiro Lobato", "Rápido Sul", "Bom Preço",
    "Estrela", "Nova Era", "Ipiranga", "Aurora", "Santa Clara", "Vale Verde", "Horizonte",
    "Primavera", "Três Irmãos", "Central", "Progresso", "Atlântico", "Serra Azul", "União",
]
SUFIXOS = ["Ltda.", "ME", "S.A.", "EIRELI", ""]

DIAS_POR_MES = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]  # 2024


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_sales_db.py RECORDS OUTPUT.db")
    registros = int(sys.argv[1])
    saida = sys.argv[2]
    rng = random.Random(SEED)

    clientes = []
    for nome in NOMES:
        for complemento in COMPLEMENTOS:
            sufixo = rng.choice(SUFIXOS)
            clientes.append(" ".join(p for p in (nome, complemento, sufixo) if p))

    # A half-written file must never pass for a finished one.
    temporario = saida + ".tmp"
    if os.path.exists(temporario):
        os.remove(temporario)
    db = sqlite3.connect(temporario)
    db.executescript(
        """
        CREATE TABLE regioes (
          id INTEGER PRIMARY KEY,
          nome TEXT NOT NULL
        );
        CREATE TABLE vendas (
          id INTEGER PRIMARY KEY,
          regiao_id INTEGER NOT NULL REFERENCES regioes(id),
          data DATE NOT NULL,
          cliente TEXT NOT NULL,
          produto TEXT NOT NULL,
          quantidade INTEGER NOT NULL,
          valor REAL NOT NULL
        );
        """
    )
    db.executemany("INSERT INTO regioes VALUES (?, ?)",
                   [(i + 1, nome) for i, nome in enumerate(REGIOES)])

    def vendas():
        for venda in range(1, registros + 1):
            mes = rng.randrange(12)
            dia = rng.randrange(DIAS_POR_MES[mes]) + 1
            produto, preco = rng.choice(PRODUTOS)
            # Prices vary a little from sale to sale; whole cents keep totals exact.
            centavos = round(preco * 100 * rng.uniform(0.9, 1.1))
            yield (venda, rng.randrange(len(REGIOES)) + 1, f"2024-{mes + 1:02d}-{dia:02d}",
                   rng.choice(clientes), produto, rng.randrange(1, 49), centavos / 100)

    db.executemany("INSERT INTO vendas VALUES (?, ?, ?, ?, ?, ?, ?)", vendas())
    db.commit()
    db.close()
    os.replace(temporario, saida)


if __name__ == "__main__":
    main()
