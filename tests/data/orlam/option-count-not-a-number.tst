<№1>
=:cntO
много
=:TypAnsw
1
=:Vpr
<HTML><BODY>Вопрос</BODY></HTML>
End <№1>
<Conf>
=:cntV
1
End <Conf>
