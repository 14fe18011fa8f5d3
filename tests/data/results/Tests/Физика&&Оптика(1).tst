<Conf>
=:countView
2
=:TypeTest
Dynamic
=:cntF
0
=:cntV
5
End <Conf>
