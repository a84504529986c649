-- The sequence of the users' print preferences the native e-document manager keeps (the NF-e's
-- authorisation and cancellation columns it shows come with the event list's file).
CREATE SEQUENCE KORDA.SQ_USUARIO_PREFERENCIAS START WITH 1 INCREMENT BY 1;
