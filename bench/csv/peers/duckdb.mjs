// DuckDB's side of the CSV peer bench, one process for each timed command:
//   node duckdb.mjs import CSV THREADS        read_csv into a table in memory
//   node duckdb.mjs load CSV DATABASE         the database export reads (untimed)
//   node duckdb.mjs export DATABASE OUT THREADS   COPY its table to a CSV
// The package is found in the folder install.sh put it in (CDS_PEERS).
import { createRequire } from 'node:module';

const require = createRequire(`${process.env.CDS_PEERS}/`);
const { DuckDBInstance } = require('@duckdb/node-api');

const [mode, first, second, third] = process.argv.slice(2);
const quoted = (path) => "'" + path.replaceAll("'", "''") + "'";
const open = async (path, threads) =>
  (await DuckDBInstance.create(path, threads ? { threads: String(threads) } : {})).connect();
if (mode === 'import') {
  const db = await open(':memory:', second);
  await db.run(`CREATE TABLE t AS SELECT * FROM read_csv(${quoted(first)})`);
} else if (mode === 'load') {
  const db = await open(second);
  await db.run(`CREATE OR REPLACE TABLE t AS SELECT * FROM read_csv(${quoted(first)})`);
} else if (mode === 'export') {
  const db = await open(first, third);
  await db.run(`COPY t TO ${quoted(second)} (HEADER, DELIMITER ',')`);
} else {
  process.stderr.write('usage: duckdb.mjs import|load|export ...\n');
  process.exit(2);
}
