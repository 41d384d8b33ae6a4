-- Sample sales database for the example reports. Built into build/examples/vendas.db.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE regioes (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  gerente TEXT NOT NULL
);
INSERT INTO regioes VALUES
  (1, 'Sudeste', 'Mariana Albuquerque'),
  (2, 'Sul', 'Rafael Moreira'),
  (3, 'Nordeste', 'Luciana Barbosa'),
  (4, 'Centro-Oeste', 'Paulo Henrique Dias'),
  (5, 'Norte', 'Ana Cláudia Farias');

CREATE TABLE vendedores (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  regiao_id INTEGER NOT NULL REFERENCES regioes(id)
);
INSERT INTO vendedores VALUES
  (1, 'Carlos Eduardo Lima', 1), (2, 'Fernanda Souza', 1), (3, 'João Pedro Santos', 1),
  (4, 'Beatriz Oliveira', 2), (5, 'Gustavo Pereira', 2),
  (6, 'Juliana Costa', 3), (7, 'Antônio Ribeiro', 3),
  (8, 'Camila Martins', 4), (9, 'Ricardo Almeida', 5), (10, 'Patrícia Gomes', 5);

CREATE TABLE produtos (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  categoria TEXT NOT NULL,
  preco DECIMAL(10,2) NOT NULL
);
INSERT INTO produtos VALUES
  (1, 'Papel sulfite A4 (caixa)', 'Papelaria', 189.90),
  (2, 'Toner laser preto', 'Suprimentos', 349.00),
  (3, 'Cartucho jato de tinta colorido', 'Suprimentos', 129.50),
  (4, 'Impressora laser monocromática', 'Equipamentos', 1899.00),
  (5, 'Etiquetas adesivas (pacote)', 'Papelaria', 45.80),
  (6, 'Formulário contínuo 80 colunas', 'Papelaria', 215.00),
  (7, 'Fita para impressora matricial', 'Suprimentos', 38.90),
  (8, 'Multifuncional jato de tinta', 'Equipamentos', 1249.00);

CREATE TABLE clientes (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  endereco TEXT NOT NULL,
  observacao TEXT NOT NULL
);
INSERT INTO clientes VALUES
  (1, 'Padaria Pão Dourado Ltda.', 'Rua das Palmeiras Imperiais, 1234, fundos — Jardim Botânico, Curitiba/PR, 80210-000',
   'Entregar antes das 7h, pela porta dos fundos; a padaria abre às 6h e o recebimento fecha às 7h30.'),
  (2, 'Escritório Contábil Exato', 'Av. Paulista, 1578, conjunto 1203 — Bela Vista, São Paulo/SP, 01310-200',
   'Nota fiscal em nome da matriz.'),
  (3, 'Clínica São Lucas', 'Rua Doutor Arnaldo, 455 — Cerqueira César, São Paulo/SP',
   'Material de escritório e suprimentos de impressão para a recepção e os três consultórios; pedidos pelo setor de compras, com ordem de compra numerada.'),
  (4, 'Colégio Monteiro Lobato', 'Rua Visconde de Sabugosa, 40 — Centro, Taubaté/SP',
   'Compras concentradas em janeiro e julho, antes do início de cada semestre letivo.'),
  (5, 'Transportadora Rápido Sul', 'Rodovia BR-116, km 98, galpão 3 — Distrito Industrial, Canoas/RS, 92420-000',
   'Formulário contínuo para os manifestos de carga.'),
  (6, 'Mercado Bom Preço', 'Praça da Matriz, 12 — Centro, Recife/PE', 'Pagamento à vista.'),
  (7, 'Advocacia Nogueira & Filhos', 'Rua da Assembleia, 10, sala 2201 — Centro, Rio de Janeiro/RJ, 20011-901',
   'Papel timbrado à parte; confirmar a cor do toner antes de enviar.'),
  (8, 'Prefeitura de Boa Esperança', 'Praça Coronel José Ferreira, s/n — Centro, Boa Esperança/MG',
   'Compras por pregão eletrônico; entrega no almoxarifado central, de segunda a sexta, das 8h às 16h.'),
  (9, 'Farmácia Vida Nova', 'Av. Getúlio Vargas, 890 — Centro, Goiânia/GO', 'Etiquetas adesivas para a farmácia de manipulação.'),
  (10, 'Construtora Horizonte', 'Av. Beira-Mar Norte, 3000, torre B, 14º andar — Agronômica, Florianópolis/SC, 88025-000',
   'Plotagens e suprimentos para os canteiros de obras.');

-- 360 sales over the first half of 2024, spread by simple arithmetic so the data is the
-- same on every build.
CREATE TABLE vendas (
  id INTEGER PRIMARY KEY,
  data DATE NOT NULL,
  vendedor_id INTEGER NOT NULL REFERENCES vendedores(id),
  regiao_id INTEGER NOT NULL REFERENCES regioes(id),
  produto_id INTEGER NOT NULL REFERENCES produtos(id),
  cliente TEXT NOT NULL,
  quantidade INTEGER NOT NULL,
  valor DECIMAL(12,2) NOT NULL
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
INSERT INTO vendas (id, data, vendedor_id, regiao_id, produto_id, cliente, quantidade, valor)
SELECT i,
       date('2024-01-02', '+' || ((i * 7) % 181) || ' days'),
       v.id,
       v.regiao_id,
       p.id,
       c.nome,
       1 + (i * 13 + i / 11) % 9,
       round(p.preco * (1 + (i * 13 + i / 11) % 9) * (100 - (i % 4) * 5) / 100.0, 2)
FROM n
JOIN vendedores v ON v.id = 1 + (i * 3 + i / 7) % 10
JOIN produtos p ON p.id = 1 + (i * 7 + i / 5) % 8
JOIN clientes c ON c.id = 1 + (i * 11) % 10;

CREATE TABLE metas (
  regiao_id INTEGER NOT NULL REFERENCES regioes(id),
  trimestre TEXT NOT NULL,
  meta DECIMAL(12,2) NOT NULL
);
INSERT INTO metas VALUES
  (1, '1º trimestre', 95000.00), (1, '2º trimestre', 100000.00),
  (2, '1º trimestre', 85000.00), (2, '2º trimestre', 90000.00),
  (3, '1º trimestre', 55000.00), (3, '2º trimestre', 60000.00),
  (4, '1º trimestre', 40000.00), (4, '2º trimestre', 42000.00),
  (5, '1º trimestre', 58000.00), (5, '2º trimestre', 62000.00);

-- Accounts receivable: each customer's sales billed at the end of the month, paid on the 10th
-- of the next one (the city hall pays two months later, on the 25th), and two returns.
CREATE TABLE lancamentos (
  id INTEGER PRIMARY KEY,
  data DATE NOT NULL,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id),
  historico TEXT NOT NULL,
  valor DECIMAL(12,2) NOT NULL
);
INSERT INTO lancamentos (data, cliente_id, historico, valor)
SELECT date(strftime('%Y-%m-01', v.data), '+1 month', '-1 day'), c.id,
       'Fatura de ' || strftime('%m/%Y', v.data) || ' (' || count(*) || ' vendas)',
       round(sum(v.valor), 2)
FROM vendas v JOIN clientes c ON c.nome = v.cliente
GROUP BY c.id, strftime('%m', v.data)
ORDER BY 1, 2;
INSERT INTO lancamentos (data, cliente_id, historico, valor)
SELECT p.data, p.cliente_id, p.historico, p.valor
FROM (SELECT CASE WHEN f.cliente_id = 8 THEN date(f.data, '+1 day', '+1 month', '+24 days')
                  ELSE date(f.data, '+10 days') END AS data,
             f.cliente_id,
             'Pagamento da fatura de ' || strftime('%m/%Y', f.data) AS historico,
             -f.valor AS valor
      FROM lancamentos f) p
WHERE p.data <= '2024-06-30'
ORDER BY 1, 2;
INSERT INTO lancamentos (data, cliente_id, historico, valor) VALUES
  ('2024-03-05', 2, 'Devolução: papel avariado', -3798.00),
  ('2024-05-03', 7, 'Devolução: toner, nota 4512', -2792.50);
-- Each return is taken off the customer's next payment.
UPDATE lancamentos SET valor = valor + 3798.00,
       historico = historico || ', menos a devolução de 05/03/2024'
WHERE cliente_id = 2 AND data = '2024-03-10';
UPDATE lancamentos SET valor = valor + 2792.50,
       historico = historico || ', menos a devolução de 03/05/2024'
WHERE cliente_id = 7 AND data = '2024-05-10';

COMMIT;
