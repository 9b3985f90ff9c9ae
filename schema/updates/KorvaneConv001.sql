-- Indexes of the searches on large bases, for a database prepared before they were part of the
-- schema (korvane.sql creates them in a new one). "Atualizar Estrutura BD" runs this script when
-- KorvaneConvBD.INI lists it; each index is created only when missing, so the script may run on
-- any database, and more than once.
execute block as
begin
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IX_TCANDIDATO_CIDADE')) then
    execute statement 'CREATE INDEX IX_TCANDIDATO_CIDADE ON TCANDIDATO (SCIDADE)';
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IX_TCANDIDATO_CIDADE_UPPER')) then
    execute statement 'CREATE INDEX IX_TCANDIDATO_CIDADE_UPPER ON TCANDIDATO COMPUTED BY (UPPER(SCIDADE))';
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IX_TCANDIDATO_NOME_UPPER')) then
    execute statement 'CREATE INDEX IX_TCANDIDATO_NOME_UPPER ON TCANDIDATO COMPUTED BY (UPPER(SNOME))';
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IX_TEMPRESA_NOMEFANTASIA')) then
    execute statement 'CREATE INDEX IX_TEMPRESA_NOMEFANTASIA ON TEMPRESA (SNOMEFANTASIA)';
  if (not exists (select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IX_TVAGA_DESCR')) then
    execute statement 'CREATE INDEX IX_TVAGA_DESCR ON TVAGA (SDESCRVAGA)';
end@
